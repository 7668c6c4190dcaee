#pragma once

#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tevbase/dxflevel.h"
#include "zk/errorstatus.h"
#include "zk/filer/dxffiler.h"

#include <memory>

// The DXF levels of a member family's style (a straight run's, a fitting's): the dictionary
// record's level, the style's part-catalog data, then the style's own groups. A DXF file is no
// place for a style: writing answers eNotImplementedYet before any level writes, reading is
// refused before any level reads (the filer carries the standard error).

// groups() writes the style's own groups and answers the level.
template <class Style, class Groups>
Zkad::ErrorStatus tevbDxfOutStyle(const Style* style, const TevbPartCatalogData& data,
                                  ZkDbDxfFiler* filer, Groups groups) {
    return tevbDxfOutLevelUnlessFile<TevbImpDictRecord>(
        style, Style::desc(), filer, [&]() -> Zkad::ErrorStatus {
            const Zkad::ErrorStatus es = data.dxfOutFields(filer);
            return es != Zkad::eOk ? es : groups();
        });
}

// The part data is read into held; group(item) takes each following group until one answers
// other than eOk (eEndOfObject for a group that is not the style's); then done() runs and the
// filer's status answers.
template <class Style, class Group, class Done>
Zkad::ErrorStatus tevbDxfInStyle(Style* style, std::unique_ptr<TevbPartCatalogData>& held,
                                 ZkDbDxfFiler* filer, Group group, Done done) {
    return tevbDxfInLevelUnlessFile<TevbImpDictRecord>(
        style, Style::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = tevbDxfInPartData(filer, held, style);
            if (es != Zkad::eOk) return es;
            es = zkdbReadDxfGroups(filer, group);
            if (es != Zkad::eOk) return es;
            done();
            return filer->filerStatus();
        });
}
