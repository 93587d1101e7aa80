#pragma once
// The tray's pieces: three slots (left, middle, right), each empty or owning
// one TerisShapeDefine. Fills empty slots from the shape factory; the tray
// decides when. A process-wide singleton; main thread only.
//
// An index outside 0..2 writes one line naming "Classes/TerisChoiceModel",
// the operation and the source line, and reads or changes nothing.

#include "board/TerisTileDefine.h"

#include <array>
#include <memory>

class TerisChoiceModel {
public:
    static constexpr int kSlotCount = 3;

    static TerisChoiceModel* choiceModel();
    static void release();

    int choiceCnt() const { return kSlotCount; }
    // The slot's piece, or nullptr when empty or the index is bad.
    TerisShapeDefine* choiceAt(int index) const;
    bool isChoiceEmpty() const;
    // Deletes the slot's piece.
    void freeAt(int index);
    // The slot's piece, creating one (kind 1, state 1, no cells) in an empty
    // slot; nullptr for a bad index. For level loading's preset pieces.
    TerisShapeDefine* pieceAt(int index);

    // Fills every empty slot in slot order. With GameState::giftPending each
    // gets the gift shape (kind 46); otherwise mode 1 draws with easy-shape
    // mode (generateShape), mode 2 without it (generateSpeShape), any other
    // mode switches easy-shape mode on (generateShapeCoin).
    void generateChoice(int mode, int score);
    // Puts a gift piece (the gift shape, kind 46) into slot `index`,
    // replacing its piece; the other slots are left alone.
    void generateGiftAt(int index, int score);

    std::array<std::unique_ptr<TerisShapeDefine>, kSlotCount> slots;

private:
    TerisChoiceModel() = default;
    TerisChoiceModel(const TerisChoiceModel&) = delete;
    TerisChoiceModel& operator=(const TerisChoiceModel&) = delete;
};
