#pragma once

#include "tevscheduledata/query.h"

#include <iosfwd>
#include <string>
#include <vector>

class ZkDbDatabase;

// The schedule command: the tables of the registered schedule queries over a drawing.
//
// A form by its name: "text", "csv" or "tsv", in any case; false for anything else.
bool vhParseScheduleFormat(const std::string& text, TevScheduleFormat& format);

// The names of the registered schedule queries, in the registry's order.
std::vector<std::string> vhScheduleQueryNames();

// Writes the table of every registered query (or of the one named, when queryName is not
// empty) over the drawing to out, in the registry's order, all of them from one walk of the
// drawing. A table asked for by name is written alone, as a spreadsheet opens it (no line with
// its name, no empty line after it); the header names lengths' unit, the drawing's. A query that
// fails writes "<query>: <status text>" to errors and no table. Answers
// the command's exit status: 0, 1 when a query failed or out could not be written, 2 when no
// registered query has the name given. progress, when given, hears of the walk; rows, when given,
// the number of rows written in all the tables.
int vhWriteSchedule(ZkDbDatabase* db, const std::string& queryName, TevScheduleFormat format,
                    std::ostream& out, std::ostream& errors,
                    const TevScheduleProgressFn& progress = {}, size_t* rows = nullptr);
