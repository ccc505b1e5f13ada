/*
 * Turns each call into one finished line of text, built in memory and handed to WriteLine, so a
 * line is written whole or reported as failed. The first failure sets m_bError, after which
 * WriteLine drops everything and callers learn of it through HasError. BeginGroup has to come
 * before the group's other lines, because it notes the file position to which DropGroup cuts the
 * file back.
 */
#include "scene/LevelFileText.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "foundation/Stream.h"
#include "mesh/levels/ObjText.h"

#include <QFile>

#include <unistd.h>

LevelFileText::LevelFileText(const QString &fileName, bool storing, int) : LevelFile(fileName), m_bStoring(storing)
{
    // Mode "w" empties an existing file at once, before any group is written.
    m_pFile = std::fopen(QFile::encodeName(fileName).constData(), storing ? "w" : "r");
    if (!m_pFile) {
        Log("Cannot open level file %s\n", QFile::encodeName(fileName).constData());
        m_bError = true;
    }
}

LevelFileText::~LevelFileText()
{
    // fclose writes out what is still buffered, so it can fail even when every earlier write
    // succeeded; on a file opened for reading the result is ignored.
    if (m_pFile && std::fclose(m_pFile) != 0 && m_bStoring)
        ReportWriteFailure();
}

bool LevelFileText::HasError() const
{
    // What waits in the buffer is written first: a full disk shows here, not only at the close.
    if (m_pFile && m_bStoring && !m_bError && std::fflush(m_pFile) != 0)
        ReportWriteFailure();
    return m_bError;
}

void LevelFileText::ReportWriteFailure() const
{
    // The flag is tested before it is set, so later failures stay silent.
    if (!m_bError) {
        const QString message = Stream::WriteFailureMessage(ReportedName());
        Log("%s\n", message.toUtf8().constData());
        General::Shell().CriticalMessage(message);
    }
    m_bError = true;
}

void LevelFileText::WriteLine(const QByteArray &line)
{
    if (!m_pFile || m_bError)
        return;
    if (std::fwrite(line.constData(), 1, size_t(line.size()), m_pFile) != size_t(line.size()))
        ReportWriteFailure();
}

void LevelFileText::BeginGroup(const char *name, int level, int, int, int, int)
{
    // Without a file the position is -1, which DropGroup refuses.
    m_iGroupStart = m_pFile ? ftello(m_pFile) : -1;
    QByteArray line("g ");
    line.append(name ? name : "");
    // Name "head" at level 2 gives "g head_2"; a null name gives "g _2".
    line.append('_');
    ObjText::AppendInt(line, level);
    line.append('\n');
    WriteLine(line);
}

void LevelFileText::WriteVertex(const float *xyz)
{
    QByteArray line("v");
    for (int i = 0; i < 3; ++i) {
        line.append(' ');
        ObjText::AppendFloat(line, xyz[i]);
    }
    line.append('\n');
    WriteLine(line);
}

void LevelFileText::WriteTexCoord(const float *uv)
{
    QByteArray line("vt ");
    ObjText::AppendFloat(line, uv[0]);
    line.append(' ');
    ObjText::AppendFloat(line, uv[1]);
    line.append('\n');
    WriteLine(line);
}

void LevelFileText::WriteFace(const General::Store<int> &indices, const General::Store<int> *tcIndices)
{
    const unsigned n = indices.GetItemCount();
    // A reader takes "/-1" for a relative index (the last texture coordinate): a corner
    // without one makes the whole face plain, as a face cannot mix both forms.
    bool withTCs = tcIndices && tcIndices->GetItemCount() >= n && n;
    for (unsigned i = 0; withTCs && i < n; ++i)
        withTCs = (*tcIndices)[i] > 0;
    // Indices 1, 2, 3 with texture indices 4, 5, 6 give "f 1/4 2/5 3/6"; with 4, 5, -1 they give
    // "f 1 2 3".
    QByteArray line("f");
    for (unsigned i = 0; i < n; ++i) {
        line.append(' ');
        ObjText::AppendInt(line, indices[i]);
        if (withTCs) {
            line.append('/');
            ObjText::AppendInt(line, (*tcIndices)[i]);
        }
    }
    line.append('\n');
    WriteLine(line);
}

bool LevelFileText::DropGroup()
{
    if (!m_pFile || m_iGroupStart < 0)
        return false;
    // The flush comes first, or buffered bytes of the dropped group would land in the file after
    // the cut. The seek then puts the next write at the new end instead of leaving a gap.
    const bool ok = std::fflush(m_pFile) == 0 && ftruncate(fileno(m_pFile), m_iGroupStart) == 0 &&
                    fseeko(m_pFile, m_iGroupStart, SEEK_SET) == 0;
    // A second call without a new BeginGroup returns false.
    m_iGroupStart = -1;
    return ok;
}

bool LevelFileText::ReadObject(QString &, int &, int &, int &, int &, int &)
{
    return TV_CHECK(false);
}
