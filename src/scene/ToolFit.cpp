/*
 * Keeps, under each tool's address, the size, strength and mesh side that Note last recorded. The
 * queries compare a tool's present values with that record, and all answer false for a tool
 * without one.
 */
#include "scene/ToolFit.h"

#include "scene/Brush.h"

#include <map>

namespace ToolFit {

namespace {

struct Fitted {
    float size, strength, side;
};

std::map<const Brush *, Fitted> &Notes()
{
    static std::map<const Brush *, Fitted> notes;
    return notes;
}

const Fitted *Find(const Brush &tool)
{
    const auto found = Notes().find(&tool);
    return found == Notes().end() ? nullptr : &found->second;
}

}  // namespace

void Note(const Brush &tool, float side) { Notes()[&tool] = {tool.GetSize(), tool.GetStrength(), side}; }

bool PersonSetSize(const Brush &tool)
{
    const Fitted *fitted = Find(tool);
    return fitted && fitted->size != tool.GetSize();
}

bool PersonSetStrength(const Brush &tool)
{
    const Fitted *fitted = Find(tool);
    return fitted && fitted->strength != tool.GetStrength();
}

bool LikeSide(const Brush &tool, float side)
{
    const Fitted *fitted = Find(tool);
    // Both directions are tested, so the range is symmetric: with a factor of 2, a noted side of
    // 10 accepts 5 to 20.
    return fitted && side <= fitted->side * kLikeSideFactor && fitted->side <= side * kLikeSideFactor;
}

void Forget() { Notes().clear(); }

}  // namespace ToolFit
