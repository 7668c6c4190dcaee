#pragma once

class ZkDbDatabase;

// While a pause lives, changes to the objects of its drawing renew no change stamp
// (zk/db/readrecorder.h), neither the objects' nor the drawing's as a whole: for objects that
// whatever first asks for them makes alike (a display representation and its default
// properties, made by the first draw that needs them), whose making changes nothing any reader
// finds, so that what was made from the drawing before them still stands. Pauses nest.
class ZkDbChangeStampPause {
public:
    explicit ZkDbChangeStampPause(const ZkDbDatabase* db);
    ~ZkDbChangeStampPause();
    ZkDbChangeStampPause(const ZkDbChangeStampPause&) = delete;
    ZkDbChangeStampPause& operator=(const ZkDbChangeStampPause&) = delete;

private:
    const ZkDbDatabase* db_;
};
