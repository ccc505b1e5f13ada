/*
 * Finds an attribute's range from two names, its owner's type and its own, and both must match
 * exactly. The pointer returned is to a namespace constant, so callers never free it.
 */
#include "gui/attributes/HeldRanges.h"

#include "foundation/Node.h"
#include "foundation/attributes/Attribute.h"

#include <QLatin1String>

namespace GUI {

const HeldRange *HeldRangeOf(const General::Attribute &attribute)
{
    const General::Node *owner = attribute.GetOwner();
    if (!owner || QLatin1String(owner->GetTypeInfo()->GetName()) != QLatin1String("Material"))
        return nullptr;
    if (attribute.GetName() == QLatin1String("Transparency"))
        return &kTransparencyRange;
    if (attribute.GetName() == QLatin1String("Glossiness"))
        return &kGlossinessRange;
    return nullptr;
}

}  // namespace GUI
