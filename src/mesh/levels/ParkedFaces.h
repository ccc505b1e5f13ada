#pragma once
// The faces of a level that its object keeps on the hard drive while its levels live there:
// the worked faces the finer level covers, which nothing shows. Each is named by its global
// index with the state bits it had (shown, selected, worked, mapped), so that the read-back
// brings back exactly those faces as they were, and never the faces a person removed.

#include "foundation/Containers.h"
#include "mesh/levels/LevelSwapFiles.h"

#include <QString>

#include <cstdint>

class SubdivLevel;

class ParkedFaces {
public:
    // Moves the level's covered faces to its swap files; the faces it keeps keep their state
    // (the selection too). False, with the level as it was, when the removal fails or
    // refuses (polygon levels keep their faces).
    bool Park(SubdivLevel &level);
    // Brings back the parked faces with their state. False, with a reason and the faces still
    // parked, when a level file is missing or cannot give every parked face back.
    bool Unpark(SubdivLevel &level, QString &reason);

    // Whether the files the parked faces wait in are all there; false, with a reason, when
    // one is missing (a temp cleaner or a disk fault took it).
    bool FilesPresent(const SubdivLevel &level, QString &reason) const;

    bool IsEmpty() const { return !m_aFaces.HasItems(); }
    unsigned Count() const { return m_aFaces.GetItemCount(); }

private:
    struct Face {
        uint32_t global;
        uint32_t bits;
    };
    General::Store<Face> m_aFaces{"parked faces"};
    // The global vertex of each local vertex of a whole level that went wholly to the drive.
    // A whole level numbers the vertices it shares with the whole level below as that level
    // does; the read-back lists them by global index, and puts them back in this order.
    General::Store<unsigned int> m_aVertexOrder{"parked vertex order"};
    bool m_bRemovedBefore = false;  // the level's own removed-faces mark, put back with the faces
    // The lengths of the level's files before the faces went: the records the parking added
    // are dropped when the faces come back, and nothing else writes them meanwhile.
    LevelSwapFiles::Lengths m_aLengths{};
};
