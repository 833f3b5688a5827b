# The product version of the main program, checked before anything is built.
#
# The version check writes it into the settings' Ver, which both programs read back as a decimal
# number ("3", "1.25"). A dotted version such as 1.2.0.0 would be read back as 0, lower than
# any release, and every start would hand over to the upgrade program. So a version must be a
# decimal number that reads back as itself, or the default 1.0.0.0, which is never written.
#
#     include(ProductVersion.cmake)
#     qx_check_product_version("${QX_PRODUCT_VERSION}")
#
# Run as a script (cmake -DQX_PRODUCT_VERSION=... -P ProductVersion.cmake) it checks that one
# value and fails the same way.

function(qx_check_product_version version)
    if(version STREQUAL "1.0.0.0")
        return()
    endif()
    if(NOT version MATCHES "^[0-9]+(\\.[0-9]+)?$")
        message(FATAL_ERROR
            "QX_PRODUCT_VERSION \"${version}\" cannot be read back from the settings' Ver: "
            "give a decimal number such as 3 or 1.25 (or leave the default 1.0.0.0, which is "
            "not written)")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    qx_check_product_version("${QX_PRODUCT_VERSION}")
endif()
