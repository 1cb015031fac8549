#pragma once

#include "store/ClassRecord.h"
#include <QByteArray>
#include <QString>
#include <vector>

namespace model {

// The layout of a class record in a class file, worked out once from the class record's
// description: which column each word of each line carries. The writer and the reader walk
// it, so neither lists a column.

namespace classfile::detail {

// One word of a value line.
struct Word
{
    int column = -1;  // the column read from the word (and written from it); -1: none
    QByteArray fixed; // not empty: written as these bytes whatever the column holds
    bool written = true;
    int mask = -1; // not -1: the word is this mask of Layout::masks, not a column's value
};

// A word that carries flags as a sum of reference identifiers.
struct MaskWord
{
    const store::classrecord::Mask* mask = nullptr;
    std::vector<int> readBits;    // the column of each bit the reader sets; -1 for none
    std::vector<int> writtenBits; // the column of each bit the writer adds; -1 for none
};

struct Layout
{
    int className = -1; // the column between the brackets of the class line
    // The lines after the class line, in file order; word k of a line at index k - 1.
    std::vector<std::vector<Word>> valueLines;
    std::vector<MaskWord> masks; // in the order of store::classrecord::masks()
    int widestLine = 0;          // the most words a value line has
    // The names of a record's lines in messages, in file order ("separator line", ...).
    std::vector<const char*> recordLineNames;
};

const Layout& layout();

} // namespace classfile::detail

} // namespace model
