#pragma once
// The faces a person hid, as against those a finer level covers.

class SubdivLevel;

// The faces of the level shown on it (no finer face covers them) and hidden: what Show All
// (U) shows there. The same with the levels in memory and on the drive, whose parked faces
// are the covered ones.
unsigned HiddenByPerson(const SubdivLevel &level);
