#pragma once
// The digest of a scene's outline (OutlineStream): every field its file holds apart from
// those OutlineStream::LeftOut names, written by the scene's own record routine, so a field
// the file gains is in the digest the moment it is written. UnsavedChanges takes it when the
// scene matches its file and compares it when a way out must decide whether to ask; a change
// to a saved field is found whichever road made it.

#include "foundation/OutlineStream.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

class Scene;

class SceneDigest final : public OutlineStream {
public:
    // `fields`, when given, receives the bytes of each write of the record, in order.
    explicit SceneDigest(std::vector<QByteArray> *fields = nullptr);
    uint64_t Write(const void *buffer, uint64_t size) override;
    uint64_t Value() const { return m_iHash; }

    // The digest of the scene's outline; none when its record refuses to be written.
    static std::optional<uint64_t> Of(Scene &scene, std::vector<QByteArray> *fields = nullptr);

private:
    uint64_t m_iHash = 0xcbf29ce484222325ull;  // 64-bit FNV-1a
    std::vector<QByteArray> *m_pFields;
};
