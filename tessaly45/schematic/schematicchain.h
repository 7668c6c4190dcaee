#pragma once

#include "tessaly45/geometry/chainedits.h"

class TevbDbSchematic;

// A schematic line's pieces as an editable chain for the chain walk and the chain edits. Pieces
// left empty are passed over: chain index k is the k-th piece that holds a line or an arc.
// Written pieces go through the line's piece setter, so they are seated in its coordinates
// like every other edit.
class TevbSchematicChain : public TevbEditableChain {
public:
    explicit TevbSchematicChain(const TevbDbSchematic* line);
    int32_t pieceCount() const override;
    std::unique_ptr<ZkDbCurve> pieceCurve(int32_t k) const override;
    Zkad::ErrorStatus writePiece(int32_t k, std::unique_ptr<ZkGeCurve3d>& curve,
                                 const ZkGeVector3d& up) override;
    std::unique_ptr<ZkDbCurve> cloneOwner() const override;
    std::unique_ptr<TevbEditableChain> chainOf(ZkDbCurve& copy) const override;
    Zkad::ErrorStatus removePiece(int32_t k) override;
    Zkad::ErrorStatus appendPiece(std::unique_ptr<ZkGeCurve3d>& curve,
                                  const ZkGeVector3d& up) override;
    ZkGeVector3d chainNormal() const override;
    bool isJoined() const override;
    void getJoin(bool atEnd, ZkDbObjectId& id, uint32_t& index) const override;
    void setJoin(bool atEnd, const ZkDbObjectId& id, uint32_t index) override;

    // The chain index of piece i; -1 for an empty piece or one outside the line.
    int32_t chainIndexOf(int32_t i) const;
    // The piece index of chain index k; -1 outside the chain.
    int32_t pieceIndexOf(int32_t k) const;

private:
    TevbDbSchematic* writable() const { return const_cast<TevbDbSchematic*>(line_); }
    const TevbDbSchematic* line_;
};
