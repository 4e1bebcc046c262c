#pragma once

#include <QString>

class FbConnection;

// Makes a large station database for benchmarks: a copy of the base database filled with
// `groups` top-level groups of `jobsPerGroup` jobs each; every job has a stored 800 x 600
// thumbnail of 16 bits per pixel (a drawn part with its own label), `boltsPerJob` bolts
// with markers, one operation with its tool rows and one final-torque action with its
// sequence entry per bolt; every group has its mosaic. Tools of the GWK, ERGOSPIN and
// manual kinds with parameters, values and GWK programs, and families with models (masks
// that do not overlap) and members complete it. Everything is inserted in one transaction.
// Needs a QGuiApplication (fonts). Throws FbError.
class StationGenerator
{
public:
    // The version of what this generator makes: part of the key of the stations kept in the
    // bench cache. Raise it with every change to the rows or pictures generated.
    static constexpr int version = 1;

    struct Options {
        int groups = 50;
        int jobsPerGroup = 20;
        int boltsPerJob = 4;
        int families = 5;
        // When above 0: one more top-level group, "Großgruppe", holding that many jobs with
        // their own pictures (no bolts), listed after the other groups.
        int bigGroupJobs = 0;
    };

    struct Result {
        int jobs = 0;
        int groups = 0;
        qint64 jobThumbnailBytes = 0; // bytes of all stored job thumbnails
        int bigGroup = 0;             // PART of the big group (0 without one)
    };

    // `baseDatabase` is copied to `target` (which must not exist yet) and filled.
    static Result generate(const QString& baseDatabase, const QString& target, const Options& options);
    static Result generate(const QString& baseDatabase, const QString& target) { return generate(baseDatabase, target, Options()); }

    // The base station with its tools and no catalog, for benchmarks that add rows of their own.
    static void generateToolsOnly(const QString& baseDatabase, const QString& target);

    // Opens `connection` on a station database made here, as its owner.
    static void connect(FbConnection& connection, const QString& path);

    // The entry mask of model `model` (1 ..) of `family` in a station whose masks overlap
    // only on purpose: "F001-M01-????-??", odd families with "-?" appended; the last of the
    // `modelsPerFamily` models of every 50th family is a catch-all ("F050-M??-????-??") that
    // overlaps its siblings.
    static QString overlappingModelMask(int family, int model, int modelsPerFamily);
};
