/*
 * Reads and writes named registry values for one drawing and application. The constructors choose
 * the key: the reader opens the machine key, the store creates the user key, and with a null key
 * reads answer the default and writes do nothing. Lengths convert through the drawing's unit code,
 * multiplying on read and dividing on write.
 */
#include "tevbase/preferences.h"

#include "tevbase/app.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "zk/win/registry.h"

#include <cstdio>
#include <cstdlib>

namespace {

ZkRegKey* machineKey(const TevAppZor* app, const char* keyName) {
    if (!app || !keyName) return nullptr;
    return zkRegistry()->open("HKEY_LOCAL_MACHINE\\" + app->registryKeyText() + "\\" + keyName);
}

int unitCodeOf(ZkDbDatabase* db) {
    // Inches stand if the call below leaves code untouched.
    int code = kTevUnitInches;
    tevDrawingUnitCode(db, code);
    return code;
}

} // namespace

TevPreferenceReader::TevPreferenceReader(ZkDbDatabase* db, const TevAppZor* app,
                                         const char* keyName, int, int)
    : db_(db), key_(machineKey(app, keyName)) {}

bool TevPreferenceReader::readBool(const char* name, bool def) const {
    uint32_t v = 0;
    return key_ && key_->getDword(name, v) ? v != 0 : def;
}

int32_t TevPreferenceReader::readInt(const char* name, int32_t def) const {
    uint32_t v = 0;
    // The 32 bits are taken as signed, so the -1 that writeInt stores as 0xFFFFFFFF reads back as
    // -1.
    return key_ && key_->getDword(name, v) ? static_cast<int32_t>(v) : def;
}

double TevPreferenceReader::readDouble(const char* name, double def) const {
    std::string text;
    // Empty text is turned away here, since strtod would leave end on the terminator and answer 0.
    if (!key_ || !key_->getString(name, text) || text.empty()) return def;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "2.5" gives 2.5, but "2.5in" stops at the i and gives def.
    return end && *end == '\0' ? v : def;
}

double TevPreferenceReader::readLength(const char* name, double def, bool convert) const {
    std::string text;
    if (!key_ || !key_->getString(name, text) || text.empty()) return def;
    char* end = nullptr;
    double inches = std::strtod(text.c_str(), &end);
    // A stored value is converted even when its number happens to equal the default.
    if (!end || *end != '\0') return def;
    // At 25.4 units per inch a stored 2 reads as 50.8. The default is never converted, so callers
    // that convert must give it in drawing units.
    return convert ? inches * unitsPerInch() : inches;
}

std::string TevPreferenceReader::readString(const char* name, const std::string& def) const {
    std::string v;
    return key_ && key_->getString(name, v) ? v : def;
}

bool TevPreferenceReader::isImperial() const {
    return tevIsImperialUnitCode(unitCodeOf(db_));
}

double TevPreferenceReader::unitsPerInch() const {
    return tevUnitsPerInch(unitCodeOf(db_));
}

TevAppPreferenceStore::TevAppPreferenceStore(ZkDbDatabase* db, const TevAppZor* app,
                                             const char* keyName, const std::string& appKeyText)
    : TevPreferenceReader(db, app && keyName ? zkRegistry()->create("HKEY_CURRENT_USER\\" +
                                                                    appKeyText + "\\" + keyName)
                                             : nullptr) {}

void TevAppPreferenceStore::writeBool(const char* name, bool value) {
    if (key_) key_->setValue(name, uint32_t{value ? 1u : 0u});
}

void TevAppPreferenceStore::writeInt(const char* name, int32_t value) {
    if (key_) key_->setValue(name, static_cast<uint32_t>(value));
}

void TevAppPreferenceStore::writeInt8(const char* name, int8_t value) {
    writeInt(name, static_cast<int32_t>(value));
}

void TevAppPreferenceStore::writeDouble(const char* name, double value) {
    char text[40];
    // Seventeen significant digits bring the same double back from text; the longest result, 24
    // characters, fits the buffer.
    std::snprintf(text, sizeof text, "%.17g", value);
    if (key_) key_->setValue(name, std::string(text));
}

void TevAppPreferenceStore::writeLength(const char* name, double value, bool convert) {
    writeDouble(name, convert ? value / unitsPerInch() : value);
}

void TevAppPreferenceStore::writeString(const char* name, const std::string& value) {
    if (key_) key_->setValue(name, value);
}
