// The free name a taken one gives, in both shapes: read without its end spaces, numbered from
// the first free number, and a "%" in the name itself left as it is.
#include "foundation/DistinctNames.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using General::FreeName;
using General::FreeNameShape;

TEST(FreeName, TakesTheFirstFreeNumberInItsShapeAndKeepsTheNameAsItReads)
{
    struct Case {
        const char *wanted;
        QStringList taken;
        FreeNameShape shape;
        const char *free;
    };
    const Case cases[] = {
        {"Q", {}, FreeNameShape::kUnderscored, "Q"},
        {"  Q ", {}, FreeNameShape::kUnderscored, "Q"},
        {"Q", {"Q"}, FreeNameShape::kUnderscored, "Q_1"},
        {" Q", {"Q", "Q_1"}, FreeNameShape::kUnderscored, "Q_2"},
        {"Layer 0", {"Layer 0"}, FreeNameShape::kBracketed, "Layer 0 (2)"},
        {"Layer 0", {"Layer 0", "Layer 0 (2)", "Layer 0 (3)"}, FreeNameShape::kBracketed, "Layer 0 (4)"},
        // A gap is filled: the first free number, not one past the highest.
        {"mesh", {"mesh", "mesh (3)"}, FreeNameShape::kBracketed, "mesh (2)"},
        {"a%2", {"a%2"}, FreeNameShape::kUnderscored, "a%2_1"},
        {"b %1 %2", {"b %1 %2"}, FreeNameShape::kBracketed, "b %1 %2 (2)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wanted);
        QStringList asked;
        const QString free = FreeName(QString::fromUtf8(c.wanted), c.shape, [&](const QString &name) {
            asked << name;
            return c.taken.contains(name);
        });
        EXPECT_EQ(free, QString::fromUtf8(c.free));
        EXPECT_EQ(asked.last(), free) << "the name given was never asked about";
    }
}

}  // namespace
