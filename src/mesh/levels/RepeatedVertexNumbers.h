#pragma once
// A level whose vertex map names one global vertex under two local ones: an earlier build
// numbered the face points of a subdivision from 0, over the numbers of the vertices of the
// level below. Every number a level gives away (its swap files, its layers' records, a step
// that brings its faces back) would then join the two vertices into one and shred the faces
// around them, so such a level is given a number per vertex as soon as it is read.

class SubdivLevel;

// Gives each local vertex of the level a global number of its own. Of the vertices that share
// one, the vertex nearest to the vertex of that number on the level below keeps it (else the
// first); the others take the lowest numbers above the level below's vertices that neither
// the level nor its swap files use. Returns how many vertices were given a new number.
unsigned MendRepeatedVertexNumbers(SubdivLevel &level);
