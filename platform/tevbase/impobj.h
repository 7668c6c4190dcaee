#pragma once

#include "tevbase/samevalue.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/finite.h"
#include "zk/ge/vector.h"
#include "zk/rx/object.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ZkDbDatabase;
class ZkDbDwgFiler;
class ZkDbDxfFiler;
class ZkDbObject;

// What a unit conversion carries: the scale from the old units to the new. Lengths are
// multiplied by the absolute x factor; a mirrored scale still converts lengths.
// The request also says whether it carries a scale at all (hasScale; records that scale their
// sizes only when it does) and, for a change of drawing units, the two unit codes in their
// stored order (0 when not given).
struct TevScaleData {
    ZkGeScale3d scale;
    bool hasScale = true;
    int firstUnit = 0;
    int secondUnit = 0;
    TevScaleData() = default;
    explicit TevScaleData(double factor) : scale(factor, factor, factor) {}
    double lengthFactor() const { return scale.sx < 0 ? -scale.sx : scale.sx; }
};

// What an audit found: each problem is reported with the object it was found in, and counted;
// when the audit fixes errors the fixes are counted too.
struct TevAuditReport {
    ZkDbObjectId objectId;
    std::string message;
    std::string statusText;
    std::string name;
};

class TevAuditInfo {
public:
    explicit TevAuditInfo(bool fixErrors = false) : fix_(fixErrors) {}
    bool fixErrors() const { return fix_; }
    int numErrors() const { return errors_; }
    int numFixes() const { return fixes_; }
    void errorsFound(int n) { errors_ += n; }
    void errorsFixed(int n) { fixes_ += n; }
    // Reports a problem of an object: the message, the text of the status and the base
    // library's standard name for what was checked.
    void printError(const ZkDbObjectId& id, const std::string& message, Zkad::ErrorStatus es,
                    const std::string& name);
    // Keeps a report as it is (one whose problem text is not a status's).
    void addReport(TevAuditReport report) { reports_.push_back(std::move(report)); }
    const std::vector<TevAuditReport>& reports() const { return reports_; }

private:
    bool fix_;
    int errors_ = 0;
    int fixes_ = 0;
    std::vector<TevAuditReport> reports_;
};

// The ids an object references, gathered in the order they are reported.
using TevReferenceCollector = std::vector<ZkDbObjectId>;

// Lines of an object's listing.
class TevListWriter {
public:
    void line(std::string text) { lines_.push_back(std::move(text)); }
    // A labelled line: "label: value", made in one string.
    void item(const std::string& label, const std::string& value) {
        std::string text;
        text.reserve(label.size() + 2 + value.size());
        text.append(label).append(": ").append(value);
        lines_.push_back(std::move(text));
    }
    const std::vector<std::string>& lines() const { return lines_; }
    // Forgets the lines and keeps their room: a listing of many objects reuses one writer.
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

// The four filing operations a filed class overrides, declared in one line, and the walk of
// the level's DWG items that both directions share (Self: the class, const when writing; Io:
// TevDwgReader or TevDwgWriter of tevbase/dwgwalk.h). A level that defines no walk of its own
// never instantiates it.
#define TEV_DECLARE_FILING()                                                                       \
    template <class Self, class Io> static Zkad::ErrorStatus walkDwg(Self& self, Io& io);          \
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;                                   \
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;                            \
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;                                   \
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override

// Whether an object of drawing own may store id: 3 when id names an object of another drawing
// (a save would file its handle, which names another object of own or none; the other drawing
// may close while own keeps the id), else 0. 0 as well for the null id, and while own is null:
// an object in no drawing yet is checked whole when it is appended.
Zkad::ErrorStatus tevCheckIdOfDrawing(const ZkDbDatabase* own, const ZkDbObjectId& id);

// The implementation half of a persistent object, and the base of the records embedded in one.
// It holds and files the data; the database object that owns it (directly, or through the
// implementation object an embedded record lives in) is told about every change.
class TevImpObj : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(TevImpObj);

public:
    TevImpObj() = default;
    ~TevImpObj() override;
    TevImpObj(const TevImpObj&) = delete;
    TevImpObj& operator=(const TevImpObj&) = delete;

    // Each member of a drawing has its implementation object, made as the drawing opens and
    // freed as it closes: their memory comes from the runtime's object pool, as the database
    // objects' does (zk/db/objectpool.h; the sanitizer builds use the global operator new).
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    // The database object the data belongs to; null for a free-standing record.
    ZkDbObject* ownerObject() const { return owner_; }
    void setOwnerObject(ZkDbObject* owner) { owner_ = owner; }
    ZkDbDatabase* database() const;
    ZkDbObjectId ownerId() const;

    int16_t objectVersion() const { return version_; }
    void setObjectVersion(int16_t version) { version_ = version; }

    virtual Zkad::ErrorStatus copyFrom(const ZkRxObject* other);
    virtual int getFirstVersion() const { return 45; }
    virtual int getCurrentVersion() const { return 45; }
    virtual Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer);
    virtual Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const;
    virtual Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer);
    virtual Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const;
    virtual Zkad::ErrorStatus audit(TevAuditInfo* info);
    virtual void collectReferences(TevReferenceCollector& ids) const;
    virtual Zkad::ErrorStatus validate(bool deep) const;
    virtual void list(TevListWriter& out) const;
    virtual Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner);
    virtual Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db);
    virtual Zkad::ErrorStatus convertUnits(const TevScaleData& data);

    // The notice that precedes every change: false (and nothing may change) when the owning
    // database object is not open for write; otherwise the owner is marked modified.
    bool assertWriteEnabled();
    bool isReadEnabled() const;
    // Tells the owner that what the object looks like has changed.
    void recordGraphicsModified();

    // The setter pattern: a number or geometry value that is not usable (a NaN, an infinity,
    // a huge number) is refused with 3; a value equal to the stored one (bit for bit) changes
    // nothing and marks nothing; otherwise the owner is told first and the value stored.
    template <class T> Zkad::ErrorStatus setField(T& field, const T& value) {
        if (!zkgeUsableValue(value)) return Zkad::eInvalidInput;
        if (tevSameValue(field, value)) return Zkad::eOk;
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
        field = value;
        return Zkad::eOk;
    }
    // The same for doubles compared within a tolerance.
    Zkad::ErrorStatus setDouble(double& field, double value, double tolerance);
    // The same for an id, which must also name an object of the drawing the data belongs to.
    Zkad::ErrorStatus setField(ZkDbObjectId& field, const ZkDbObjectId& value);
    // Whether a setter may store id: tevCheckIdOfDrawing for the drawing the data belongs to.
    Zkad::ErrorStatus checkIdOfThisDrawing(const ZkDbObjectId& id) const;

protected:
    // The version word of this level of the class chain (read: 301 above 45, the legacy Boolean
    // of versions 20 to 29).
    Zkad::ErrorStatus dwgInVersion(ZkDbDwgFiler* filer);

private:
    ZkDbObject* owner_ = nullptr;
    int16_t version_ = 45;
};
