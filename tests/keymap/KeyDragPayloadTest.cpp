/*
 * Checks that KeyDragPayload turns an item category and a key number into eight bytes and back,
 * and that fromBytes gives no value for a null pointer or a length of 7 or 9.
 */
#include "keymap/KeyDragPayload.h"

#include <gtest/gtest.h>

using kivplus::KeyDragPayload;

TEST(KeyDragPayload, RoundTripsAndRefusesOtherSizes)
{
    const KeyDragPayload sent{2, 17};
    const auto bytes = sent.toBytes();
    ASSERT_EQ(bytes.size(), 8u);

    const auto received = KeyDragPayload::fromBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->itemCategory, 2);
    EXPECT_EQ(received->keyNumber, 17);

    EXPECT_FALSE(KeyDragPayload::fromBytes(bytes.data(), 7).has_value());
    EXPECT_FALSE(KeyDragPayload::fromBytes(bytes.data(), 9).has_value());
    EXPECT_FALSE(KeyDragPayload::fromBytes(nullptr, 8).has_value());
}
