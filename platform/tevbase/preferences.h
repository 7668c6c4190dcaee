#pragma once

#include <cstdint>
#include <string>

class TevAppZor;
class ZkDbDatabase;
class ZkRegKey;

// The base library's two preference stores over the registry, each opened for one drawing and
// one application:
// - the module reader reads the machine-wide values the installer and administrators set, in
//   HKEY_LOCAL_MACHINE under the application's key;
// - the application store reads and writes the user's own values, in HKEY_CURRENT_USER under
//   the same key text.
// Both answer the given default for a value that is missing or of another kind. Lengths are
// kept in the registry in inches; with the conversion flag set they are converted from and to
// the drawing's units.
class TevPreferenceReader {
public:
    // keyName is the subkey of the application's key ("Preferences").
    TevPreferenceReader(ZkDbDatabase* db, const TevAppZor* app, const char* keyName, int flagA,
                        int flagB);
    virtual ~TevPreferenceReader() = default;

    bool isOpen() const { return key_ != nullptr; }
    bool readBool(const char* name, bool def) const;
    int32_t readInt(const char* name, int32_t def) const;
    double readDouble(const char* name, double def) const;
    double readLength(const char* name, double def, bool convert) const;
    std::string readString(const char* name, const std::string& def) const;
    // Whether the drawing is measured in inches or feet (a drawing without a setup is).
    bool isImperial() const;
    ZkDbDatabase* database() const { return db_; }

protected:
    TevPreferenceReader(ZkDbDatabase* db, ZkRegKey* key) : db_(db), key_(key) {}
    double unitsPerInch() const;

    ZkDbDatabase* db_;
    ZkRegKey* key_;
};

class TevAppPreferenceStore : public TevPreferenceReader {
public:
    // appKeyText is the application's key below the registry root (TevAppZor::registryKeyText).
    TevAppPreferenceStore(ZkDbDatabase* db, const TevAppZor* app, const char* keyName,
                          const std::string& appKeyText);

    void writeBool(const char* name, bool value);
    void writeInt(const char* name, int32_t value);
    void writeInt8(const char* name, int8_t value);
    void writeDouble(const char* name, double value);
    void writeLength(const char* name, double value, bool convert);
    void writeString(const char* name, const std::string& value);
};
