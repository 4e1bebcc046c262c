#pragma once

#include <QByteArray>

class JobModel;

// Everything of the open job that a planner changes in the editor, as one value: the bolt
// list's rows, every bolt's marker, name, sensor and property values, the operations with
// their targets, limits, check flags and tool rows, both sequence columns with their
// descriptions, the job's property values and whether a new picture was stored. Two
// fingerprints of one job are equal exactly when none of these differ, so comparing the
// one taken when the job was opened with the current one tells whether closing the editor
// without saving would throw work away.
// The model must have its sequence frame.
QByteArray jobFingerprint(JobModel& model);
