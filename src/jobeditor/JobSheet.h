#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// What the printed sheet of one job shows, every value already in the text the job editor
// shows for it: the header, the picture with its markers, the steps in sequence order and
// the task, action and job properties.
struct JobSheet
{
    int part = 0;
    QString name;
    // Where the job is listed in the catalog, one path of group names per listing.
    QStringList catalogPaths;
    // The families that select the job, each "family: model, model".
    QStringList families;
    QString saveStamp;
    QDateTime printed;
    // The editor holds changes of the job that are not saved.
    bool unsaved = false;

    QImage picture;
    struct Marker
    {
        QString name;
        double posX = 0;
        double posY = 0;
        int divisor = 20;
        QList<int> steps; // the bolt's step numbers, ascending
    };
    QList<Marker> markers;    // placed bolts, in the order of the bolt list
    QStringList notPlaced;    // names of bolts without a place on the picture

    struct Step
    {
        int step = 0;
        QString bolt;
        int stage = 0;
        QString operation;
        QString tMin, t, tMax;
        QString aMin, a, aMax;
        QStringList tools;    // "tool program" per tool row, the process row first
        QString socket;       // per tool row, joined
        QString station;
        QString description;
    };
    QList<Step> steps;        // in sequence order

    struct Table
    {
        QStringList columns;
        QList<QStringList> rows;
    };
    Table taskProperties;     // bolt, then one column per property
    Table actionProperties;   // step, bolt, stage, then one column per property
    QList<QPair<QString, QString>> jobProperties;
};
