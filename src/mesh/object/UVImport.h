#pragma once
// Texture coordinates taken from a copy of an object, in two steps so that the caller may ask
// before anything changes: the constructor pairs the object's base faces with the copy's and
// changes nothing; Apply gives each paired face the copy's coordinates. A face that finds no
// partner keeps its own.
//
// By vertex id the copy must hold the same faces: as many, each with the same vertex ids in
// the same corner order; otherwise no face pairs. By position a face pairs with the first face
// of the copy whose corners, turned by any number of places, each lie within the tolerance of
// its own (a tolerance of 0: at exactly the same place). A face of the copy without
// coordinates pairs with none.

#include <QString>

#include <cstdint>
#include <vector>

class Object;
class SubdivLevel;

class UVImport {
public:
    enum Mode { kByVertexId = 0, kByPosition = 2 };

    UVImport(Object &target, Object &source, int mode, float tolerance);

    // The base faces of the object, and how many of them found a partner.
    unsigned Faces() const { return m_iFaces; }
    unsigned Paired() const { return m_iPaired; }
    // Why no face pairs, in a sentence naming the object; empty when some do.
    const QString &Refusal() const { return m_sRefusal; }
    // The paired faces take the copy's coordinates, and the levels above the base theirs
    // anew from it. False, with nothing changed, when memory ran short.
    bool Apply();

private:
    void PairByVertexId(SubdivLevel &to, SubdivLevel &from);
    void PairByPosition(SubdivLevel &to, SubdivLevel &from, float tolerance);
    // Whether every corner of the copy's face has a coordinate of the copy.
    bool HasTCs(unsigned face) const;
    void Pair(unsigned face, unsigned partner, unsigned turn);

    Object &m_rTarget;
    Object &m_rSource;
    unsigned m_iFaces = 0;
    unsigned m_iPaired = 0;
    QString m_sRefusal;
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    std::vector<uint32_t> m_aPartner;  // per base face: the copy's face, or kNone
    std::vector<uint8_t> m_aTurn;      // corner k takes the copy's corner k + turn
};
