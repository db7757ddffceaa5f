// main() of the core's test programs: one QCoreApplication, named as the program, for all tests.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Sollentra");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
