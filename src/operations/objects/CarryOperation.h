#pragma once
// What a carry-down (an export or a bake carrying the sculpt to the lower levels) changed on
// an object's levels, kept as part of the newest step of the history: undoing that step
// gives the levels below back first, redoing it carries them down again. Execute swaps the
// kept values with the levels', so the same call undoes and redoes.

#include "mesh/object/CarriedLevels.h"
#include "operations/Operation.h"

class Object;

namespace Operations {

class CarryOperation : public Operation {
public:
    CarryOperation() = default;
    CarryOperation(Object &object, CarriedLevels &&carried);

    // The object's scene id, then its levels' records.
    void Serialize(Stream &stream) override;
    // Swaps the kept values with the levels' (bringing back from the drive, for the swap, the
    // faces that wait there); false, with nothing changed, when the object no longer has what
    // they name.
    bool Execute() override;
    int GetType() const override { return kCarry; }
    bool NamedObjects(std::vector<Object *> &objects) const override;

private:
    Object *m_pObject = nullptr;
    CarriedLevels m_cLevels;
};

}  // namespace Operations
