/*
 * Gives tests a common base over the single fake registry: each set-up empties it, and the helpers
 * judge the calls and handles recorded since then.
 */
#pragma once

#include <gtest/gtest.h>

#include "tests/fake/fake_registry.h"
#include "tests/support/call_rules.h"

// Starts every test on an empty fake registry.
class FakeRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { registry.Reset(); }

  // An empty string means no rule was broken. A test that holds a handle must release it before
  // calling this.
  void ExpectRulesKept() const {
    EXPECT_EQ(recorded::RuleBroken(registry.Calls(), std::nullopt), "");
    EXPECT_EQ(registry.OpenHandleCount(), 0u) << "the registry still holds an open handle";
    EXPECT_EQ(registry.ModuleReferences(), 0) << "a module reference was not given back";
  }

  std::size_t CountOf(recorded::Function function) const {
    std::size_t count = 0;
    for (const auto& call : registry.Calls()) count += call.function == function;
    return count;
  }

  static constexpr View k64 = View::k64;
  const HKEY hklm = fake::LocalMachine();
  fake::Registry& registry = fake::Registry::Instance();
};
