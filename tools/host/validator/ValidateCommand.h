#pragma once

namespace CLI {
class App;
}

namespace varnel::validate {

// Adds `validate` to the command line: runs every check (or those named) in its own child
// process under a watchdog, and ends with "N passed, M failed".
void AddValidateCommand(CLI::App& app);

} // namespace varnel::validate
