/*
 * Hashes what the scene's record routine writes, so that a whole scene comes down to one number to
 * compare.
 */
#include "scene/SceneDigest.h"

#include "scene/Scene.h"

SceneDigest::SceneDigest(std::vector<QByteArray> *fields) : m_pFields(fields) {}

// Writing "ab" then "c" feeds a, b, 2, c, 1 into the hash, while "a" then "bc" feeds a, 1, b, c,
// 2.
uint64_t SceneDigest::Write(const void *buffer, uint64_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(buffer);
    for (uint64_t i = 0; i < size; ++i)
        m_iHash = (m_iHash ^ bytes[i]) * 0x100000001b3ull;
    // The length goes in as well: two writes never read as one.
    for (int shift = 0; shift < 64; shift += 8)
        m_iHash = (m_iHash ^ ((size >> shift) & 0xFF)) * 0x100000001b3ull;
    if (m_pFields)
        m_pFields->emplace_back(static_cast<const char *>(buffer), qsizetype(size));
    return size;
}

std::optional<uint64_t> SceneDigest::Of(Scene &scene, std::vector<QByteArray> *fields)
{
    SceneDigest digest(fields);
    if (!scene.Serialize(digest))
        return std::nullopt;
    return digest.Value();
}
