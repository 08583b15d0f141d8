// The fixture of the hostile-file tests, those that run everywhere (HostileFileTest.cpp)
// and those that need Linux (HostileFileLinuxTest.cpp): an empty registry and a folder
// for the files a test writes.
#pragma once

#include "RegistryFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

class HostileFile : public EmptyRegistryTest {
protected:
    void SetUp() override
    {
        EmptyRegistryTest::SetUp();
        ASSERT_TRUE(dir.Ok());
    }

    TempFolder dir{"skitterdrift_hostile"};
};
