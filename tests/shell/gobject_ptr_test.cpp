// The shell's owning GObject pointer: who holds a reference, and when it is given back.

#include "shell/gobject_ptr.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune::shell {
namespace {

guint refs(gpointer object) { return G_OBJECT(object)->ref_count; }

TEST(GObjectPtr, AdoptsCopiesMovesAndGivesBackEachReferenceOnce) {
    GObject* raw = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    bool finalized = false;
    g_object_weak_ref(
        raw, [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; }, &finalized);
    {
        GObjectPtr<GObject> owner(raw);  // adopts the one reference g_object_new gave
        EXPECT_EQ(refs(raw), 1u);
        {
            const GObjectPtr<GObject> copy = owner;
            auto borrowed = GObjectPtr<GObject>::ref(raw);
            EXPECT_EQ(refs(raw), 3u);
            std::vector<GObjectPtr<GObject>> moved;
            moved.push_back(std::move(borrowed));
            EXPECT_FALSE(borrowed);
            EXPECT_EQ(moved.front().get(), raw);
            EXPECT_EQ(refs(raw), 3u);
        }
        EXPECT_EQ(refs(raw), 1u);
        owner = GObjectPtr<GObject>();
        EXPECT_TRUE(finalized);
        owner.reset();  // nothing left to give back
    }
    EXPECT_FALSE(GObjectPtr<GObject>::ref(nullptr));
}

TEST(GObjectPtr, HoldsBoxedTypesByTheirOwnCount) {
    static const char kText[] = "pixels";
    GBytes* raw = g_bytes_new_static(kText, sizeof kText);
    const GObjectPtr<GBytes> owner(raw);
    {
        const GObjectPtr<GBytes> copy = owner;  // would be freed twice if the copy took no reference
        EXPECT_EQ(copy.get(), raw);
    }
    EXPECT_EQ(g_bytes_get_size(owner.get()), sizeof kText);
}

}  // namespace
}  // namespace kestrune::shell
