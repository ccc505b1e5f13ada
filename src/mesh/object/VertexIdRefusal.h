#pragma once
// Why Object::ImportLayer cannot pair a mesh with an object by vertex id, for the box that
// refuses the file.

#include <QString>

class Object;

// Why `imported` at its active level cannot be paired by vertex id with `target` at its
// active level, in sentences naming the levels and the vertex counts; empty when it can.
QString VertexIdRefusal(Object &target, Object &imported);
