#pragma once

#include "zk/db/symboltable.h"
#include "zk/gi/svg.h"

#include <string>
#include <vector>

// A linetype: a name, a description and a dash pattern. Each dash is a length along the line:
// positive drawn, negative a gap, 0 a dot. A linetype with no dashes is continuous.
class ZkDbLinetypeTableRecord : public ZkDbSymbolTableRecord {
    ZK_RX_DECLARE_MEMBERS(ZkDbLinetypeTableRecord);

public:
    // The most dashes a pattern holds; longer patterns are refused, in files and by the setter.
    static constexpr size_t kMaxDashes = 12;

    const std::string& comments() const { return comments_; }
    Zkad::ErrorStatus setComments(const std::string& text);
    const std::vector<double>& dashes() const { return dashes_; }
    // 3 for more than kMaxDashes dashes or a dash that is not finite.
    Zkad::ErrorStatus setDashes(const std::vector<double>& dashes);
    // The sum of the dashes' lengths, gaps counted by their size.
    double patternLength() const;

    // DWG: the record's part, the comments, the dash count (UInt32), each dash (Double). DXF:
    // group 100 "ZkDbLinetypeTableRecord", 3 the comments, 49 for each dash. A read that fails
    // leaves the record as it was.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    std::string comments_;
    std::vector<double> dashes_;
};

// A drawing's linetypes. The table lives in the named-object dictionary under
// "ZKAD_LINETYPES", made when first needed, so drawings that never use a linetype carry none.
class ZkDbLinetypeTable : public ZkDbSymbolTable {
    ZK_RX_DECLARE_MEMBERS(ZkDbLinetypeTable);
};

// The id of db's linetype table: 0 with the id; 22 when it has none and create is false; 124
// for no drawing; the dictionary's answer when the table cannot be added.
Zkad::ErrorStatus zkdbLinetypeTableId(ZkDbDatabase* db, ZkDbObjectId& id, bool create);
// The linetype named name (ignoring case): 0 with its id, 22 when the drawing lacks it.
Zkad::ErrorStatus zkdbLinetypeIdByName(ZkDbDatabase* db, const std::string& name, ZkDbObjectId& id);

// The dash patterns of db's linetypes by name (what a picture dashes its lines with); empty for a
// drawing without a linetype table, or none.
ZkGiLinetypeDashes zkdbLinetypeDashes(ZkDbDatabase* db);

// The name of the linetype library that comes with the host. It is built in, so loading from it
// needs no file on disk.
extern const char* const kZkDefaultLinetypeFile;

// Loads the linetype named name ("*" for every linetype of the file) from a linetype file into
// db (null: the working drawing). Linetypes the drawing has already are left as they are.
// 0 when at least one linetype was found in the file (present or loaded); 22 when the file has
// no such linetype; 402 when the file cannot be opened; 3 for an empty name, a file larger than
// kZkMaxLinetypeFileSize or a line the reader cannot take; 124 for no drawing.
//
// A linetype file is text, one linetype per line: its name, a ';', its description, a ';', and
// its dashes separated by commas (positive drawn, negative a gap, 0 a dot). Blank lines and
// lines starting with '#' are skipped; spaces around the fields are ignored.
Zkad::ErrorStatus zkdbLoadLineTypeFile(const std::string& name, const std::string& fileName,
                                       ZkDbDatabase* db = nullptr);
constexpr size_t kZkMaxLinetypeFileSize = 1 << 20;
