#pragma once

#include "tevscheduledata/query.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Schedules too large to hold: the rows of a walk handed out as they are found, and the forms of
// a table written a piece at a time.

// Told of each row as a walk finds it: the index of its query in the order given and the row,
// which lives only during the call. It changes nothing in the drawing: what the queries read
// beside the walked objects is kept for the whole walk (TevScheduleWalkMemo).
using TevScheduleRowFn = std::function<void(size_t query, const TevScheduleRow& row)>;

// As tevEvaluateScheduleQueries, but each row goes to onRow instead of its table: the tables of
// results get their names and columns and no rows.
Zkad::ErrorStatus tevWalkScheduleQueries(const std::vector<TevQuery*>& queries, ZkDbDatabase* db,
                                         std::vector<TevScheduleResult>& results,
                                         TevScheduleClassificationFn classificationOf,
                                         const TevScheduleRowFn& onRow,
                                         const TevScheduleProgressFn& progress = {});

// The pieces of a table in a form (see TevScheduleFormat), appended to out: the heading of a
// table of `rows` rows, one row of the table, and what ends the table.
void tevAppendScheduleHeading(const TevScheduleTable& table, size_t rows, TevScheduleFormat format,
                              std::string& out, const TevScheduleHeading& heading = {});
void tevAppendScheduleRow(const TevScheduleTable& table, const TevScheduleRow& row,
                          TevScheduleFormat format, std::string& out);
void tevAppendScheduleEnd(TevScheduleFormat format, std::string& out,
                          const TevScheduleHeading& heading = {});

// Appends the rows of one table in a form, the same bytes as tevAppendScheduleRow, with what
// every row repeats (in text, the start of each column's line: its id and name) made once for
// the table: a large schedule writes millions of lines. The table must outlive the writer; its
// columns are read when the writer is made.
class TevScheduleRowWriter {
public:
    TevScheduleRowWriter(const TevScheduleTable& table, TevScheduleFormat format);
    void append(const TevScheduleRow& row, std::string& out) const;

private:
    const TevScheduleTable& table_;
    TevScheduleFormat format_;
    std::vector<std::string> lineStarts_; // text: "    <id> <name>: " per column
};
