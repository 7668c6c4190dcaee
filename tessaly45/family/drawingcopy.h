#pragma once

// Whether a drawing's members are being laid down by a copy.

class ZkDbDatabase;

// Whether the services are copying objects of db (a copy operation is under way and db is being
// copied): its members then lie as the copy lays them down, and their ends do not follow the
// members joined to them.
bool tevbDrawingBeingCopied(const ZkDbDatabase* db);
