/*
 * Follows each table entry to its mirror face and back, stopping at the first pair that disagrees.
 */
#include "mesh/levels/AxisTableCheck.h"

namespace {

constexpr uint32_t kNoMirror = 0xFFFFFFFF;
constexpr uint32_t kSide = 0x80000000;

}  // namespace

bool AxisTablePairs(const General::Store<unsigned int> &table, unsigned corners)
{
    const unsigned faces = table.GetItemCount();
    if (corners == 0)
        return false;
    for (unsigned face = 0; face < faces; ++face) {
        const unsigned entry = table[face];
        if (entry == kNoMirror)
            continue;
        // With 4 corners, entry 22 is face 5, corner 2, so face 5 must name this face and corner
        // 2. The side bit is not compared.
        const unsigned mirror = (entry & ~kSide) / corners, corner = (entry & ~kSide) % corners;
        if (mirror >= faces)
            return false;
        const unsigned back = table[mirror];
        if (back == kNoMirror || (back & ~kSide) / corners != face || (back & ~kSide) % corners != corner)
            return false;
    }
    return true;
}
