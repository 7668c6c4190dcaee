// One object's filing: the input begins with the name of a persistent class of the modules'
// class lists and a zero byte, then a byte that picks the form (a DWG stream through a file,
// copy or undo filer, or DXF items); the rest is the stream. A name no class list holds is
// ignored. The class is picked by its name, not by its place in the lists, so that an input
// keeps its class when the lists grow. A new object of the class reads it; what it refuses is fine.
// The oracle: after a successful read, write -> read -> write is stable. What the object writes
// must read back whole, into a new object, and that object must write the same stream again.
//
// DXF items are coded in the input as: the group code (Int16, little-endian), then the value as
// the code's kind asks: strings and binary chunks a length byte and that many bytes, doubles 8
// bytes, points 3 doubles, integers their width, booleans one byte, object ids an 8-byte handle.

#include "fuzzsupport.h"
#include "samples.h"
#include "vellum_test_paths.h"

#include "host/host.h"
#include "tevbase/dbobject.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Every persistent class of the modules' class lists, in list order.
const char* const kClassNames[] = {
#define TEV_PERSISTENT_CLASS(CLASS, ...) #CLASS,
#include "tessaly45/frame/classes.def"
#define TEV_PERSISTENT_CLASS(CLASS, ...) #CLASS,
#include "zelcor45/frame/classes.def"
#define TEV_PERSISTENT_CLASS(CLASS, ...) #CLASS,
#include "runnel45/frame/classes.def"
};
constexpr size_t kNumClasses = sizeof(kClassNames) / sizeof(kClassNames[0]);

enum Form : uint8_t { kDwgFile = 0, kDwgCopy = 1, kDwgUndo = 2, kDxf = 3, kNumForms = 4 };

struct Session {
    std::unique_ptr<ZkDbDatabase> db; // the drawing the filers resolve handles in
    const ZkRxClass* classes[kNumClasses] = {};
    std::map<std::string, size_t, std::less<>> byName; // a class's index by its name
};

Session& session() {
    static Session* s = [] {
        auto* made = new Session;
        VhHost& host = fuzzHost();
        made->db = host.newDrawing();
        for (size_t i = 0; i < kNumClasses; ++i) {
            made->classes[i] =
                dynamic_cast<const ZkRxClass*>(zkrxClassDictionary()->at(kClassNames[i]));
            if (!made->classes[i]) {
                std::fprintf(stderr, "fuzz: class %s is not registered\n", kClassNames[i]);
                std::abort();
            }
            made->byName.emplace(kClassNames[i], i);
        }
        return made;
    }();
    return *s;
}

std::unique_ptr<ZkDbObject> newObject(const ZkRxClass* cls) {
    ZkRxObject* made = cls->create();
    ZkDbObject* obj = ZkDbObject::cast(made);
    if (!obj) {
        delete made;
        fuzzFail("a persistent class makes a database object");
    }
    return std::unique_ptr<ZkDbObject>(obj);
}

ZkDb::FilerType dwgFilerType(Form form) {
    return form == kDwgCopy   ? ZkDb::kCopyFiler
           : form == kDwgUndo ? ZkDb::kUndoFiler
                              : ZkDb::kFileFiler;
}

// Reads the input's DXF items; stops at the first item that is cut short.
class ItemDecoder {
public:
    ItemDecoder(const uint8_t* data, size_t size, ZkDbDatabase* db)
        : p_(data), end_(data + size), db_(db) {}

    bool next(ZkDbDxfItem& item) {
        for (;;) {
            int16_t code = 0;
            if (!take(&code, 2)) return false;
            item = ZkDbDxfItem();
            item.groupCode = code;
            switch (item.kind()) {
            case ZkDb::kDxfInvalid:
                continue;
            case ZkDb::kDxfString:
            case ZkDb::kDxfBinary: {
                uint8_t n = 0;
                if (!take(&n, 1) || static_cast<size_t>(end_ - p_) < n) return false;
                if (item.kind() == ZkDb::kDxfString)
                    item.text.assign(reinterpret_cast<const char*>(p_), n);
                else
                    item.bytes.assign(p_, p_ + n);
                p_ += n;
                return true;
            }
            case ZkDb::kDxfDouble:
                return take(&item.real, 8);
            case ZkDb::kDxfPoint:
                return take(&item.point.x, 8) && take(&item.point.y, 8) && take(&item.point.z, 8);
            case ZkDb::kDxfObjectId: {
                uint64_t handle = 0;
                if (!take(&handle, 8)) return false;
                item.id = ZkDbObjectId(db_, handle);
                return true;
            }
            default:
                return takeInteger(item);
            }
        }
    }

private:
    bool take(void* out, size_t n) {
        if (static_cast<size_t>(end_ - p_) < n) return false;
        std::memcpy(out, p_, n);
        p_ += n;
        return true;
    }
    bool takeInteger(ZkDbDxfItem& item) {
        switch (item.kind()) {
        case ZkDb::kDxfInt8:
        case ZkDb::kDxfBool: {
            int8_t v = 0;
            if (!take(&v, 1)) return false;
            item.integer = v;
            return true;
        }
        case ZkDb::kDxfInt16: {
            int16_t v = 0;
            if (!take(&v, 2)) return false;
            item.integer = v;
            return true;
        }
        case ZkDb::kDxfInt32: {
            int32_t v = 0;
            if (!take(&v, 4)) return false;
            item.integer = v;
            return true;
        }
        default:
            return take(&item.integer, 8);
        }
    }

    const uint8_t* p_;
    const uint8_t* end_;
    ZkDbDatabase* db_;
};

// The inverse of ItemDecoder, for the seeds.
void encodeItem(const ZkDbDxfItem& item, std::vector<uint8_t>& out) {
    auto put = [&out](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    const int16_t code = static_cast<int16_t>(item.groupCode);
    put(&code, 2);
    switch (item.kind()) {
    case ZkDb::kDxfInvalid:
        return;
    case ZkDb::kDxfString: {
        const uint8_t n = static_cast<uint8_t>(std::min<size_t>(item.text.size(), 255));
        put(&n, 1);
        put(item.text.data(), n);
        return;
    }
    case ZkDb::kDxfBinary: {
        const uint8_t n = static_cast<uint8_t>(std::min<size_t>(item.bytes.size(), 255));
        put(&n, 1);
        put(item.bytes.data(), n);
        return;
    }
    case ZkDb::kDxfDouble:
        put(&item.real, 8);
        return;
    case ZkDb::kDxfPoint:
        put(&item.point.x, 8);
        put(&item.point.y, 8);
        put(&item.point.z, 8);
        return;
    case ZkDb::kDxfObjectId: {
        const uint64_t handle = item.id.handle();
        put(&handle, 8);
        return;
    }
    case ZkDb::kDxfInt8:
    case ZkDb::kDxfBool:
        put(&item.integer, 1);
        return;
    case ZkDb::kDxfInt16:
        put(&item.integer, 2);
        return;
    case ZkDb::kDxfInt32:
        put(&item.integer, 4);
        return;
    default:
        put(&item.integer, 8);
        return;
    }
}

// Bit for bit, so that a NaN written twice counts as the same.
bool sameItem(const ZkDbDxfItem& a, const ZkDbDxfItem& b) {
    auto sameBits = [](const void* x, const void* y, size_t n) {
        return std::memcmp(x, y, n) == 0;
    };
    return a.groupCode == b.groupCode && a.text == b.text && sameBits(&a.real, &b.real, 8) &&
           a.integer == b.integer && sameBits(&a.point.x, &b.point.x, 8) &&
           sameBits(&a.point.y, &b.point.y, 8) && sameBits(&a.point.z, &b.point.z, 8) &&
           a.id.handle() == b.id.handle() && a.bytes == b.bytes;
}

void checkDwg(const ZkRxClass* cls, Form form, const uint8_t* data, size_t size, ZkDbDatabase* db) {
    const ZkDb::FilerType type = dwgFilerType(form);
    ZkDbDwgFiler input(type, db);
    if (input.setBytes(std::vector<uint8_t>(data, data + size)) != Zkad::eOk) return;
    std::unique_ptr<ZkDbObject> read = newObject(cls);
    if (read->dwgInFields(&input) != Zkad::eOk) return;

    ZkDbDwgFiler first(type, db);
    fuzzCheck(read->dwgOutFields(&first) == Zkad::eOk, "an object that read writes");
    first.rewind();
    std::unique_ptr<ZkDbObject> again = newObject(cls);
    fuzzCheck(again->dwgInFields(&first) == Zkad::eOk, "what an object wrote reads back");
    fuzzCheck(first.atEnd(), "what an object wrote reads back whole");
    ZkDbDwgFiler second(type, db);
    fuzzCheck(again->dwgOutFields(&second) == Zkad::eOk, "an object read back writes");
    fuzzCheck(first.bytes() == second.bytes(), "write -> read -> write gives the same DWG stream");
}

void checkDxf(const ZkRxClass* cls, const uint8_t* data, size_t size, ZkDbDatabase* db) {
    ZkDbDxfFiler input(ZkDb::kCopyFiler, db);
    ItemDecoder decoder(data, size, db);
    ZkDbDxfItem item;
    while (decoder.next(item))
        input.writeItem(item);
    input.resetFilerStatus();
    input.rewind();
    std::unique_ptr<ZkDbObject> read = newObject(cls);
    if (read->dxfInFields(&input) != Zkad::eOk) return;

    ZkDbDxfFiler first(ZkDb::kCopyFiler, db);
    fuzzCheck(read->dxfOutFields(&first) == Zkad::eOk, "an object that read DXF writes it");
    first.rewind();
    std::unique_ptr<ZkDbObject> again = newObject(cls);
    fuzzCheck(again->dxfInFields(&first) == Zkad::eOk, "the DXF an object wrote reads back");
    fuzzCheck(first.atEndOfObject(), "the DXF an object wrote reads back whole");
    ZkDbDxfFiler second(ZkDb::kCopyFiler, db);
    fuzzCheck(again->dxfOutFields(&second) == Zkad::eOk, "an object read back from DXF writes it");
    // The anchors take a rotation read from DXF within 1e-8 of the one they hold as no change
    // (their setters' rule), so a rotation that small read after another may settle to the
    // default on the next read: for them an angle may differ by that much.
    const bool anchor = cls->name().find("Anchor") != std::string::npos;
    bool same = first.items().size() == second.items().size();
    size_t i = 0;
    for (; same && i < first.items().size(); ++i) {
        const ZkDbDxfItem& a = first.items()[i];
        const ZkDbDxfItem& b = second.items()[i];
        same = sameItem(a, b) || (anchor && a.groupCode >= 50 && a.groupCode <= 58 &&
                                  b.groupCode == a.groupCode && std::fabs(a.real - b.real) <= 1e-8);
    }
    if (!same) {
        // Name what differs, so a finding says where to look.
        std::fprintf(stderr, "fuzz: %s: %zu and %zu DXF items", cls->name().c_str(),
                     first.items().size(), second.items().size());
        if (i > 0 && i <= std::min(first.items().size(), second.items().size())) {
            const ZkDbDxfItem& a = first.items()[i - 1];
            const ZkDbDxfItem& b = second.items()[i - 1];
            std::fprintf(stderr,
                         "; item %zu, group %d: %.17g (%.17g, %.17g, %.17g) \"%s\" %lld"
                         " then %.17g (%.17g, %.17g, %.17g) \"%s\" %lld",
                         i - 1, a.groupCode, a.real, a.point.x, a.point.y, a.point.z,
                         a.text.c_str(), static_cast<long long>(a.integer), b.real, b.point.x,
                         b.point.y, b.point.z, b.text.c_str(), static_cast<long long>(b.integer));
        }
        std::fprintf(stderr, "\n");
    }
    fuzzCheck(same, "write -> read -> write gives the same DXF items");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    session();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const void* nul = std::memchr(data, 0, size);
    if (!nul) return 0;
    const size_t nameSize = static_cast<const uint8_t*>(nul) - data;
    if (nameSize + 2 > size) return 0;
    Session& s = session();
    const auto found =
        s.byName.find(std::string_view(reinterpret_cast<const char*>(data), nameSize));
    if (found == s.byName.end()) return 0;
    const ZkRxClass* cls = s.classes[found->second];
    const Form form = static_cast<Form>(data[nameSize + 1] % kNumForms);
    const uint8_t* stream = data + nameSize + 2;
    const size_t streamSize = size - nameSize - 2;
    if (form == kDxf)
        checkDxf(cls, stream, streamSize, s.db.get());
    else
        checkDwg(cls, form, stream, streamSize, s.db.get());
    return 0;
}

// Seeds: each class's default object as a file-filer DWG stream and as DXF items, and the
// objects of the sample drawings (samples/samples.h: every family with its fields set) and of the
// test data's saved drawings, in both forms, a few of each class; a base class with no object
// of its own is seeded from an object derived from it.
namespace {
// A seed file is named after its class (the class itself is named inside the file), digits
// spelled out so that every name reads as words ("TevbDbDispRepDuctTwoLine").
std::string seedStem(const char* className) {
    static const char* const kDigits[] = {"Zero", "One", "Two", "Three", "Four",
                                          "Five", "Six", "Seven", "Eight", "Nine"};
    std::string out;
    for (const char* c = className; *c; ++c)
        out += (*c >= '0' && *c <= '9') ? kDigits[*c - '0'] : std::string(1, *c);
    return out;
}
} // namespace

int fuzzWriteSeeds(const std::string& dir) {
    Session& s = session();
    int written = 0;
    auto seed = [&](size_t index, Form form, const std::vector<uint8_t>& payload,
                    const std::string& name) {
        const std::string className = kClassNames[index];
        std::vector<uint8_t> bytes(className.begin(), className.end());
        bytes.push_back(0);
        bytes.push_back(form);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        if (fuzzWriteSeed(dir, name, bytes)) ++written;
    };
    auto seedObject = [&](size_t index, const ZkDbObject* obj, ZkDbDatabase* db,
                          const std::string& stem) {
        ZkDbDwgFiler dwg(ZkDb::kFileFiler, db);
        if (obj->dwgOutFields(&dwg) == Zkad::eOk) seed(index, kDwgFile, dwg.bytes(), stem + ".dwg");
        ZkDbDxfFiler dxf(ZkDb::kCopyFiler, db);
        if (obj->dxfOutFields(&dxf) == Zkad::eOk) {
            std::vector<uint8_t> items;
            for (const ZkDbDxfItem& item : dxf.items())
                encodeItem(item, items);
            seed(index, kDxf, items, stem + ".dxf");
        }
    };
    for (size_t i = 0; i < kNumClasses; ++i) {
        std::unique_ptr<ZkDbObject> obj = newObject(s.classes[i]);
        seedObject(i, obj.get(), s.db.get(), seedStem(kClassNames[i]));
    }
    // Each object of a drawing, open for read meanwhile.
    auto forEachObject = [](ZkDbDatabase* db, const std::function<void(ZkDbObject*)>& fn) {
        for (const ZkDbObjectId& id : db->objectIds()) {
            ZkDbObject* obj = nullptr;
            if (zkdbOpenObject(obj, id, ZkDb::kForRead) != Zkad::eOk) continue;
            fn(obj);
            obj->close();
        }
    };
    // A few objects of each class from each drawing are enough.
    int perClass[kNumClasses] = {};
    auto seedPopulated = [&](size_t index, ZkDbObject* obj, ZkDbDatabase* db) {
        seedObject(index, obj, db,
                   seedStem(kClassNames[index]) + "-populated-" +
                       std::to_string(++perClass[index]));
    };
    auto seedDrawing = [&](ZkDbDatabase* db) {
        forEachObject(db, [&](ZkDbObject* obj) {
            const auto found = obj->isA() ? s.byName.find(obj->isA()->name()) : s.byName.end();
            if (found != s.byName.end() && perClass[found->second] < 3)
                seedPopulated(found->second, obj, db);
        });
    };
    // A base class of the lists that no drawing holds an object of (the fitting, the segment,
    // the Zelcor45 geometry, limit and modifier bases) reads its own levels from the stream of an
    // object derived from it: the first such object seeds it.
    auto seedBases = [&](ZkDbDatabase* db) {
        forEachObject(db, [&](ZkDbObject* obj) {
            for (const ZkRxClass* base = obj->isA() ? obj->isA()->myParent() : nullptr; base;
                 base = base->myParent()) {
                const auto at = s.byName.find(base->name());
                if (at != s.byName.end() && perClass[at->second] == 0)
                    seedPopulated(at->second, obj, db);
            }
        });
    };
    sampleForEach(fuzzHost(), [&](const std::string& name, ZkDbDatabase* db) {
        seedDrawing(db);
        if (name == "structure") seedBases(db);
        if (name != "everything") return;
        seedBases(db);
        // A class no sample holds gets an object filled with the defaults of the drawing that
        // holds every family (its styles, systems, definitions and settings).
        for (size_t i = 0; i < kNumClasses; ++i) {
            if (perClass[i] > 0) continue;
            std::unique_ptr<ZkDbObject> obj = newObject(s.classes[i]);
            TevDbObject* tev = TevDbObject::cast(obj.get());
            if (!tev || tev->setDatabaseDefaults(db) != Zkad::eOk) continue;
            seedPopulated(i, obj.get(), db);
        }
    });
    for (const char* file : {"tessaly45-populated.vdw", "zelcor45-vars.vdw"}) {
        std::unique_ptr<ZkDbDatabase> db;
        if (zkdbOpenDrawingFile(std::string(VELLUM_TEST_DATA_DIR) + "/" + file, db) == Zkad::eOk)
            seedDrawing(db.get());
    }
    size_t unpopulated = 0;
    for (size_t i = 0; i < kNumClasses; ++i)
        if (perClass[i] == 0) {
            std::printf("no populated seed: %s\n", kClassNames[i]);
            ++unpopulated;
        }
    std::printf("%zu of %zu classes have a populated seed\n", kNumClasses - unpopulated,
                kNumClasses);
    return written;
}
