#pragma once

#include "zk/db/objectid.h"

class ZkDbObject;

// The style id of a building-service member (TevbDbBuildingServiceMember::getStyleId); the null
// id for any other object. The component descriptions and the families' representation rows
// read their objects' styles with it.
ZkDbObjectId tevbMemberStyleId(const ZkDbObject* obj);
struct TevbMemberStyleIdReader {
    static ZkDbObjectId styleIdOf(const ZkDbObject* obj) { return tevbMemberStyleId(obj); }
};
