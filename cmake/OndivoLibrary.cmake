# Every library takes all sources of its folder, so that adding a class needs no list edit.
function(ondivo_add_library name)
    file(GLOB sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
        set(ONDIVO_LINK_SCOPE PUBLIC PARENT_SCOPE)
    else()
        # A layer whose first class has not arrived yet.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
        set(ONDIVO_LINK_SCOPE INTERFACE PARENT_SCOPE)
    endif()
endfunction()

# One Qt Test executable per *Test.cpp file, registered as <Layer>.<Name>.
function(ondivo_add_tests layer)
    cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
    foreach(source IN LISTS tests)
        get_filename_component(base "${source}" NAME_WE)
        string(REGEX REPLACE "Test$" "" name "${base}")
        set(target "test_${layer}_${name}")
        add_executable(${target} "${source}")
        target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} TestSupport Qt6::Test)
        target_compile_definitions(${target} PRIVATE
            ONDIVO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
        add_test(NAME "${layer}.${name}" COMMAND ${target})
        set_tests_properties("${layer}.${name}" PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    endforeach()
endfunction()
