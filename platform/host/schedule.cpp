#include "host/schedule.h"

#include "tevbase/classification.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "tevscheduledata/schedulewalk.h"
#include "tevscheduledata/registries.h"
#include "zk/rx/object.h"

#include <memory>
#include <strings.h>
#include <ostream>
#include <string>
#include <vector>

bool vhParseScheduleFormat(const std::string& text, TevScheduleFormat& format) {
    static const struct {
        const char* name;
        TevScheduleFormat format;
    } kForms[] = {{"text", TevScheduleFormat::kText},
                  {"csv", TevScheduleFormat::kCsv},
                  {"tsv", TevScheduleFormat::kTsv}};
    for (const auto& form : kForms) {
        if (strcasecmp(text.c_str(), form.name) != 0) continue;
        format = form.format;
        return true;
    }
    return false;
}

std::vector<std::string> vhScheduleQueryNames() {
    std::vector<std::string> names;
    if (TevClassListRegistry* registry = tevScheduleQueryRegistry())
        for (ZkRxClass* cls : registry->classes())
            names.push_back(cls->name());
    return names;
}

int vhWriteSchedule(ZkDbDatabase* db, const std::string& queryName, TevScheduleFormat format,
                    std::ostream& out, std::ostream& errors, const TevScheduleProgressFn& progress,
                    size_t* rows) {
    std::vector<std::unique_ptr<ZkRxObject>> made;
    std::vector<TevQuery*> queries;
    bool found = false;
    if (TevClassListRegistry* registry = tevScheduleQueryRegistry()) {
        for (ZkRxClass* cls : registry->classes()) {
            if (!queryName.empty() && cls->name() != queryName) continue;
            found = true;
            made.emplace_back(cls->create());
            if (TevQuery* query = TevQuery::cast(made.back().get())) queries.push_back(query);
        }
    }
    if (!queryName.empty() && !found) {
        errors << "no registered query " << queryName << "\n";
        return 2;
    }
    // Each table's rows are written into its text as the walk finds them: the text of a large
    // schedule is far smaller than its rows held as values. The text is kept in blocks, so that
    // it grows without being copied.
    constexpr size_t kBlock = 1u << 20;
    std::vector<TevScheduleResult> results;
    std::vector<std::vector<std::string>> bodies(queries.size());
    std::vector<size_t> counts(queries.size());
    // Made at a table's first row: the walk gives the tables their columns.
    std::vector<std::unique_ptr<TevScheduleRowWriter>> writers(queries.size());
    tevWalkScheduleQueries(
        queries, db, results, &tevScheduleClassificationOf,
        [&](size_t query, const TevScheduleRow& row) {
            std::vector<std::string>& blocks = bodies[query];
            if (blocks.empty() || blocks.back().size() >= kBlock) {
                // A table past its first block is a large one: its next blocks are made whole.
                const bool large = !blocks.empty();
                blocks.emplace_back();
                if (large) blocks.back().reserve(kBlock + kBlock / 4);
            }
            if (!writers[query])
                writers[query] =
                    std::make_unique<TevScheduleRowWriter>(results[query].table, format);
            writers[query]->append(row, blocks.back());
            ++counts[query];
        },
        progress);
    // Lengths are in the drawing's units, which the header names; a table asked for by name is
    // written alone, as a spreadsheet opens it.
    TevScheduleHeading heading;
    heading.alone = !queryName.empty();
    int unitCode = kTevUnitInches;
    tevDrawingUnitCode(db, unitCode);
    heading.lengthUnit = tevUnitText(unitCode);
    // Areas and volumes are in the unit system's (square and cubic feet or metres), or in the
    // drawing's units without a unit setup.
    switch (tevDrawingUnitSystem(db)) {
    case 0:
        heading.areaUnit = "sq ft";
        heading.volumeUnit = "cu ft";
        break;
    case 1:
        heading.areaUnit = "sq m";
        heading.volumeUnit = "cu m";
        break;
    default:
        heading.areaUnit = "sq " + heading.lengthUnit;
        heading.volumeUnit = "cu " + heading.lengthUnit;
        break;
    }
    int status = 0;
    for (size_t i = 0; i < results.size(); ++i) {
        const TevScheduleResult& result = results[i];
        if (result.status != Zkad::eOk) {
            errors << result.table.queryName << ": " << Zkad::errorStatusText(result.status)
                   << "\n";
            status = 1;
            continue;
        }
        std::string text;
        tevAppendScheduleHeading(result.table, counts[i], format, text, heading);
        out << text;
        for (const std::string& block : bodies[i])
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        std::vector<std::string>().swap(bodies[i]);
        text.clear();
        tevAppendScheduleEnd(format, text, heading);
        out << text;
    }
    out.flush();
    if (rows) {
        *rows = 0;
        for (size_t count : counts)
            *rows += count;
    }
    return out ? status : 1;
}
