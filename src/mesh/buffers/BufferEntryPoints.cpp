/*
 * Holds one program-wide set of entry points, copied in by Install, and asks the mesh host for the
 * view's context, settling for any context already current.
 */
#include "mesh/buffers/BufferEntryPoints.h"

#include "mesh/object/MeshHost.h"

#include <QOpenGLContext>

namespace {
BufferEntryPoints &Installed()
{
    static BufferEntryPoints entryPoints;
    return entryPoints;
}
}  // namespace

const BufferEntryPoints &BufferEntryPoints::Get() { return Installed(); }

void BufferEntryPoints::Install(const BufferEntryPoints &entryPoints) { Installed() = entryPoints; }

bool BufferEntryPoints::MakeViewContextCurrent()
{
    return MeshHost::Get().MakeViewContextCurrent() || QOpenGLContext::currentContext();
}
