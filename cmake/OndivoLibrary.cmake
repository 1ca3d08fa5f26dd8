# Test code is compiled for a quick build rather than for speed: the libraries under test keep the
# build type's optimisation, while -Og halves the compile time of the coroutine-heavy test files.
# At -Og GCC 12 reports uninitialised reads inside libstdc++ (std::stop_source) that are not there;
# the libraries, built at -O2, keep that warning.
set(ONDIVO_TEST_CXX_FLAGS "-Og -Wno-maybe-uninitialized" CACHE STRING "Compile flags added to test code")

# Tests also build records with designated initialisers that name only the fields a case is about.
function(ondivo_test_flags target)
    separate_arguments(flags UNIX_COMMAND "${ONDIVO_TEST_CXX_FLAGS}")
    target_compile_options(${target} PRIVATE ${flags} -Wno-missing-field-initializers)
endfunction()

# Qt's and QCoro's headers are most of what every translation unit compiles: they are precompiled
# once for all libraries and once for all test code (TEST adds Qt Test). A precompiled header
# costs as much to make as several files and over a hundred megabytes of disk; one per target made
# a clean build spend a tenth of its time on them. GCC takes one made for another target when the
# flags match and -Winvalid-pch (an error under -Werror) says when they do not; clang refuses one
# made with other macro definitions, so there each target keeps its own.
function(ondivo_precompile target)
    cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
    if(NOT ONDIVO_PCH)
        return()
    endif()
    if(ARG_TEST)
        set(owner_property ONDIVO_TEST_PCH_TARGET)
        # Qt Test defines these per folder; no test reads them (test data comes from
        # ONDIVO_TEST_DATA), and with them every test folder would need its own header.
        target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
    else()
        set(owner_property ONDIVO_LIBRARY_PCH_TARGET)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # libsecret's flags bring -pthread (and with it _REENTRANT) to the targets that link it;
        # the header is only shared when every target has it.
        target_compile_options(${target} PRIVATE -pthread)
    endif()
    get_property(owner GLOBAL PROPERTY ${owner_property})
    if(owner AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_precompile_headers(${target} REUSE_FROM ${owner})
        return()
    endif()
    set_property(GLOBAL PROPERTY ${owner_property} ${target})
    set(headers
        <QByteArray> <QHash> <QList> <QObject> <QString> <QStringList> <QStringView> <QUuid>
        <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue>
        <QCoro/QCoroTask>
        <algorithm> <exception> <functional> <memory> <optional> <utility> <variant>)
    if(ARG_TEST)
        # The registration header redefines Qt Test's main wrapper, so it comes after <QtTest>.
        list(APPEND headers <QtTest> "${PROJECT_SOURCE_DIR}/tests/support/runner/TestRegistration.h")
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Every library takes all sources of its folder and its area sub-folders, so that adding a class
# needs no list edit.
function(ondivo_add_library name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
        ondivo_precompile(${name})
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
        # The QML modules read the library's type information, so that qmllint and qmlcachegen
        # know the records and enumerations that the screen models hand to their views.
        qt_extract_metatypes(${name})
        set(ONDIVO_LINK_SCOPE PUBLIC PARENT_SCOPE)
    else()
        # A layer whose first class has not arrived yet.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
        set(ONDIVO_LINK_SCOPE INTERFACE PARENT_SCOPE)
    endif()
endfunction()

# A feature area of the UI (UI/<Area>/): its C++ screen models and its QML views form one QML
# module "Ondivo.<Area>", so that models marked QML_ELEMENT are QML types the views import. The
# library is static and its plugin is linked into the program and the tests through
# OndivoQmlPlugins. Every module lands below one folder (QT_QML_OUTPUT_DIRECTORY), so qmllint and
# the engine find them all; an area that links another area's library imports its module.
function(ondivo_add_qml_area area)
    cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
    set(target "UI${area}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    file(GLOB_RECURSE qml_files CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
        "${CMAKE_CURRENT_SOURCE_DIR}/*.qml")
    set(qml_arguments)
    if(qml_files)
        set(qml_arguments QML_FILES ${qml_files})
    endif()
    set(source_arguments)
    if(sources)
        set(source_arguments SOURCES ${sources})
    endif()
    set(dependencies QtQuick)
    foreach(library IN LISTS ARG_LIBRARIES)
        if(library MATCHES "^UI(.+)$")
            list(APPEND dependencies "Ondivo.${CMAKE_MATCH_1}")
        endif()
    endforeach()
    qt_add_library(${target} STATIC)
    qt_add_qml_module(${target}
        URI "Ondivo.${area}"
        VERSION 1.0
        DEPENDENCIES ${dependencies}
        ${source_arguments}
        ${qml_arguments})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC Core Qt6::Qml Qt6::Quick ${ARG_LIBRARIES})
    if(sources)
        ondivo_precompile(${target})
    endif()
    set_property(GLOBAL APPEND PROPERTY ONDIVO_QML_AREAS ${area})
endfunction()

# One target that brings every area's QML plugin into an executable: linking OndivoQmlPlugins
# compiles one generated file into it that imports each plugin, so "import Ondivo.<Area>" works
# in the program and in every test alike. Called once, after the last area.
function(ondivo_add_qml_plugins)
    get_property(areas GLOBAL PROPERTY ONDIVO_QML_AREAS)
    set(content "// Generated by CMake from the list of QML areas.\n#include <QtPlugin>\n#include <QtQml/qqmlextensionplugin.h>\n")
    set(plugins)
    foreach(area IN LISTS areas)
        string(APPEND content "Q_IMPORT_QML_PLUGIN(Ondivo_${area}Plugin)\n")
        list(APPEND plugins "UI${area}plugin")
    endforeach()
    set(file "${PROJECT_BINARY_DIR}/generated/OndivoQmlPlugins.cpp")
    file(CONFIGURE OUTPUT "${file}" CONTENT "${content}" @ONLY)
    add_library(OndivoQmlPlugins INTERFACE)
    target_sources(OndivoQmlPlugins INTERFACE "${file}")
    target_link_libraries(OndivoQmlPlugins INTERFACE ${plugins} Qt6::Qml)
endfunction()

# One executable per layer holds every test class of the layer (a link per test file cost more
# than compiling it); each class is still its own CTest test, <Layer>.<Name> for <Name>Test.cpp,
# run as "test_<Layer> <Name>Test".
function(ondivo_add_tests layer)
    cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
    set(target "test_${layer}")
    add_executable(${target} ${tests} "${PROJECT_SOURCE_DIR}/tests/support/runner/TestMain.cpp")
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} TestSupport Qt6::Test)
    target_compile_definitions(${target} PRIVATE ONDIVO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    ondivo_test_flags(${target})
    # Every test file sees the registration header first: through the precompiled header, or
    # force-included where headers are not precompiled (GCC ignores a precompiled header that
    # does not come first).
    if(ONDIVO_PCH)
        ondivo_precompile(${target} TEST)
    else()
        target_compile_options(${target} PRIVATE
            -include "${PROJECT_SOURCE_DIR}/tests/support/runner/TestRegistration.h")
    endif()
    math(EXPR timeout "300 * ${ONDIVO_TEST_TIMEOUT_SCALE}")
    foreach(source IN LISTS tests)
        get_filename_component(base "${source}" NAME_WE)
        string(REGEX REPLACE "Test$" "" name "${base}")
        add_test(NAME "${layer}.${name}" COMMAND ${target} ${base})
        # A keychain test without a Secret Service (tests/support/SecretServiceCheck.h) is shown
        # as skipped rather than passed.
        set_tests_properties("${layer}.${name}" PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${timeout}
            SKIP_REGULAR_EXPRESSION "SKIP *: .*no Secret Service answers")
    endforeach()
endfunction()
