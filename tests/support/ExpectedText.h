#pragma once

#include <QString>

// Compares `text` line by line with the expectation kept in `file` (a file of the source tree),
// naming the first line that differs. With the environment variable `writeVariable` set, the
// file is written from `text` instead and the test skipped: how an expectation is made with the
// code it guards, before that code changes. Call it last in a test.
void expectTextAsInFile(const QString& text, const char* file, const char* writeVariable);
