/*
 * Process entry point; the exit status is whatever runApplication returns.
 */
#include "app/MainInterface.h"

int main(int argc, char** argv) { return peregra::runApplication(argc, argv); }
