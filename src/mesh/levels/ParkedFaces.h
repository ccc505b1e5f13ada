#pragma once
// The faces of a level that its object keeps on the hard drive while its levels live there:
// the worked faces the finer level covers, which nothing shows. Each is named by its global
// index with the state bits it had (shown, selected, worked, mapped), so that the read-back
// brings back exactly those faces as they were, and never the faces a person removed.

#include "foundation/Containers.h"
#include "foundation/math/AABB.h"
#include "mesh/levels/LevelFileChecks.h"
#include "mesh/levels/LevelSwapFiles.h"

#include <QString>

#include <cstdint>

class SubdivLevel;

class ParkedFaces {
public:
    // Moves the level's covered faces to its swap files and takes the files' checks; the faces
    // it keeps keep their state (the selection too). Polygon levels keep their faces. False,
    // with why (the file and the system's reason when a write failed) and the level as it
    // was, when the removal fails or refuses.
    bool Park(SubdivLevel &level, QString &why);
    // Brings back the parked faces with their state. False, with a reason and the faces still
    // parked, when a level file is lost or cannot give every parked face back.
    bool Unpark(SubdivLevel &level, QString &reason);

    // Whether the files the parked faces wait in are all there and hold what was written;
    // false, with a reason naming the level, the file and what is wrong (missing, shorter than
    // written, changed), when one is lost (a temp cleaner or a disk fault). Files once found
    // lost stay lost: they are not read again.
    bool FilesIntact(const SubdivLevel &level, QString &reason) const;
    // The level's files were rewritten while its faces are parked (records rewritten in place,
    // a layer applied to the vertices waiting there): the checks take them as they are now.
    void Rewritten(const SubdivLevel &level);

    bool IsEmpty() const { return !m_aFaces.HasItems(); }
    // The level's own removed-faces mark as the parking found it: the parking sets it too.
    bool RemovedBefore() const { return m_bRemovedBefore; }
    unsigned Count() const { return m_aFaces.GetItemCount(); }
    // Whether a parked face keeps its selection: a command that drops or inverts every
    // selection needs those faces back.
    bool AnySelected() const;
    // The box of the parked faces' corners as they were parked: nothing moves them meanwhile.
    const AABB &Box() const { return m_cBox; }

private:
    // Brings back the parked faces without checking the files first.
    bool Restore(SubdivLevel &level, QString &reason);

    struct Face {
        uint32_t global;
        uint32_t bits;
    };
    General::Store<Face> m_aFaces{"parked faces"};
    // The global vertex of each local vertex of a whole level that went wholly to the drive.
    // A whole level numbers the vertices it shares with the whole level below as that level
    // does; the read-back lists them by global index, and puts them back in this order.
    General::Store<unsigned int> m_aVertexOrder{"parked vertex order"};
    AABB m_cBox;
    bool m_bRemovedBefore = false;  // the level's own removed-faces mark, put back with the faces
    // The lengths of the level's files before the faces went: the records the parking added
    // are dropped when the faces come back, and nothing else writes them meanwhile.
    LevelSwapFiles::Lengths m_aLengths{};
    // What the files held once the faces went, and why they were found lost (empty while not).
    LevelFileChecks m_cChecks;
    mutable QString m_sLost;
};
