#include "tevbase/dictrecord.h"

ZK_RX_DEFINE_MEMBERS(TevDbDictRecord, TevDbObject)
ZK_RX_DEFINE_MEMBERS(TevImpDictRecord, TevImpObj)
