#pragma once
// Taking a selection set out of the scene and putting it back, undoable. While the set is out
// the operation holds it, with its faces, its levels and its active state; Execute puts a set
// it holds back at its place in the scene's chain, or takes the set at its place out, so the
// same call undoes and redoes.

#include "operations/Operation.h"

#include <QString>

#include <cstdint>
#include <memory>

class SelectionSet;

namespace Operations {

class SelectionSetOperation final : public Operation {
public:
    SelectionSetOperation();
    // The set to take out, by its current place in the scene's chain.
    explicit SelectionSetOperation(const SelectionSet &set);
    ~SelectionSetOperation() override;

    // The set's place (4 bytes) and name, whether the set is held (1 byte), then a held set's
    // active state (1 byte) and its record, faces a delete keeps for its undo included. A
    // damaged record is refused with the stream's error flag set and leaves the operation
    // holding nothing and naming no place.
    void Serialize(Stream &stream) override;
    // Holding the set: links it back in at its place (at the chain's end when shorter).
    // A set that bears its name meanwhile leaves it a free one, and the status line says so.
    // Holding none: takes the set of the name out, found at its place or else by the name.
    // False when there is no such set or no scene (nothing is changed then).
    bool Execute() override;
    int GetType() const override { return kSelectionSet; }
    // Names no level by a number that must be read back from the drive: a set's face
    // numbers are only kept.
    bool NamedObjects(std::vector<Object *> &) const override { return true; }
    // The set's name, for the words of the step.
    const QString &GetName() const { return m_sName; }

private:
    int32_t m_iPlace = -1;
    QString m_sName;
    std::unique_ptr<SelectionSet> m_pHeld;
};

}  // namespace Operations
