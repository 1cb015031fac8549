# The build tree is a portable folder: a kivo.portable file beside the programs in bin/
# (and beside the test programs in tests/bin/) makes them keep their stores there, as
# `make run` expects, while an installed copy uses the per-user data directory. The mark
# is never installed.
set(KIVO_PORTABLE_MARKS)
foreach(dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${CMAKE_BINARY_DIR}/tests/bin)
    add_custom_command(OUTPUT ${dir}/kivo.portable
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${CMAKE_COMMAND} -E touch ${dir}/kivo.portable
        COMMENT "Marking ${dir} as a portable folder"
        VERBATIM)
    list(APPEND KIVO_PORTABLE_MARKS ${dir}/kivo.portable)
endforeach()
add_custom_target(kivo_portable_mark ALL DEPENDS ${KIVO_PORTABLE_MARKS})
add_dependencies(kivo kivo_portable_mark)
add_dependencies(kivo-cli kivo_portable_mark)

# The guide and its pictures where the programs of bin/ and tests/bin/ look for them, as
# installed (share/kivo/guide beside bin/): the build tree shows the guide of its source tree
# (Help > KIVO Guide).
file(GLOB KIVO_GUIDE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/guide.md
     ${PROJECT_SOURCE_DIR}/docs/*.png)
set(KIVO_GUIDE_COPIES)
foreach(root ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/tests)
    foreach(file ${KIVO_GUIDE_FILES})
        get_filename_component(name ${file} NAME)
        set(copy ${root}/share/kivo/guide/${name})
        add_custom_command(OUTPUT ${copy}
            COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
            DEPENDS ${file}
            VERBATIM)
        list(APPEND KIVO_GUIDE_COPIES ${copy})
    endforeach()
endforeach()
add_custom_target(kivo_guide ALL DEPENDS ${KIVO_GUIDE_COPIES})
add_dependencies(kivo kivo_guide)
