#pragma once
// How far a layer moves the vertices of its level, against the level's size. A file paired by
// vertex order whose list is written in another order that maps the mesh onto itself (a list
// reversed on a symmetric mesh) keeps every face, so the faces cannot tell it; but it sends
// most vertices to other vertices' places, where a sculpt moves a region, or all a little.

class LayerLevel;
class SubdivLevel;

struct LayerMoves {
    float median = 0.0f;    // half of the layer's vertices move this far or farther
    float farthest = 0.0f;  // the longest move
    float across = 0.0f;    // the diagonal of the level's bounding box
    // Half of the vertices moved by more than a fifth of the level's size: over half the mesh,
    // each vertex a fifth of the whole away, is no sculpt but vertices paired with others.
    bool Far() const { return median > 0.2f * across; }
};

LayerMoves MeasureMoves(const LayerLevel &layer, const SubdivLevel &level);
