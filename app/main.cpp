#include "platform/log/Log.h"
int main() { tu::Log::Info("twistup"); return 0; }
