// A fake "MMSTransport.Dll" of a version of the outside MMS client that
// offers no forwarding form: a transport library without the export
// "ForwardMsgWithUI".
