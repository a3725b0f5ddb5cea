# The configuration record and its image; the transfer tests need the simulator.
tolv_add_test(test_config_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_config_record.cpp LIBS tolv_terminal)
tolv_add_test(test_config_image SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_config_image.cpp LIBS tolv_terminal)
if(TARGET tolv_sim)
  tolv_add_test(test_config_transfer SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_config_transfer.cpp LIBS tolv_test_support)
endif()
