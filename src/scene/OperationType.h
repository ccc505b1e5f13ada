#pragma once
// The type ids of the operations: undo records carry them, and a tool names by its type the
// operation it builds. The tool records (a layer below the operations) read them as well.

namespace Operations {

// The type ids that records carry and tools name (a tool's type builds its operation).
enum OperationType : int {
    kSoftBrush = 1,
    kPinch = 2,
    kMove = 3,
    kSmooth = 4,
    kSelectObject = 5,
    kSelectFace = 6,
    kHardBrush = 7,
    kPaintFreeze = 8,
    kHideObject = 9,
    kHideFace = 10,
    kDeleteObject = 11,
    kDeleteFace = 12,
    kPaintLayerMask = 13,
    kLayer = 14,
    kVertex = 15,  // also the normal averager and the flatten collector
    kLockObject = 16,
    kBulge = 17,   // a tool type only: builds a soft brush operation
    kFlatten = 18,
    kEraseBrush = 19,
    kCurve = 20,
    kTransformation = 21,
    kTranslateTool = 22,  // 22 to 24: transform tools, which build no operation
    kRotateTool = 23,
    kScaleTool = 24,
    kSketch = 25,
    kDisplace = 26,  // a displacement map applied as a new layer
    kSelectionSet = 27,  // a selection set taken out of the scene or put back
    kCarry = 28,  // what a carry-down changed on the levels below, kept with the step it followed
};

}  // namespace Operations
