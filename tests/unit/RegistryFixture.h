// A test fixture that gives every test an empty shader block registry and leaves
// it empty again for whatever runs next in the same process.
#pragma once

#include "ShaderBlocks.h"

#include <gtest/gtest.h>

class EmptyRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { GlShaderMgr::ForgetAllBlocks(); }
    void TearDown() override { GlShaderMgr::ForgetAllBlocks(); }
};

template <typename Param>
class EmptyRegistryParamTest : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override { GlShaderMgr::ForgetAllBlocks(); }
    void TearDown() override { GlShaderMgr::ForgetAllBlocks(); }
};
