/*
 * Hands out one static string, so every call returns the same pointer.
 */
#include "mesh/object/MeshHost.h"

QString *MeshHost::Quiet::TextureFolder()
{
    static QString folder = QStringLiteral("textures/");
    return &folder;
}

