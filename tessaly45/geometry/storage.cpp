#include "tessaly45/geometry/storage.h"

#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/haloedlines.h"

TEV_RX_DEFINE_FILED(TevbStorageAcisBody, TevGraphicsStorage, &TevbStorageAcisBody::create)
TEV_RX_DEFINE_FILED(TevbStorageHaloedLines, TevGraphicsStorage, &TevbStorageHaloedLines::create)

ZkRxObject* TevbStorageAcisBody::create() {
    return new TevbStorageAcisBody;
}

TevbStorageAcisBody::TevbStorageAcisBody() = default;
TevbStorageAcisBody::~TevbStorageAcisBody() = default;

void TevbStorageAcisBody::setBody(TevbAcisBody* body) {
    assertWriteEnabled();
    body_.reset(body);
}

ZkRxObject* TevbStorageHaloedLines::create() {
    return new TevbStorageHaloedLines;
}

TevbStorageHaloedLines::TevbStorageHaloedLines() = default;
TevbStorageHaloedLines::~TevbStorageHaloedLines() = default;

void TevbStorageHaloedLines::setHaloedLines(TevbHaloedLines* lines) {
    assertWriteEnabled();
    lines_.reset(lines);
}
