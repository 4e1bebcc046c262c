#pragma once

#include <QString>

// One column of a grid view fed by a record source: what the header shows, the field it
// asks to be bound to (its alternate caption), the item handle the source bound to it, and
// how it is shown and edited.
struct GridColumn
{
    QString caption;
    QString alternateCaption; // names the field a source may bind the column to
    bool bound = false;       // a source bound an item handle to the column
    int itemHandle = 0;
    // "Boolean", "Currency", "DateTime", "Float", "Integer", "Smallint", "String"; empty:
    // values are shown and taken as they are.
    QString valueType;
    int width = 64;
    int tag = 0;
    int maxLength = 0; // text editors: at most this many characters (0: no limit)
    bool visible = true;
    bool editable = true;
    bool headerCentred = false;
};
