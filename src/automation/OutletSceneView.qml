import Vandu

// The job list of the outlet (its scene controller comes with the route).
SceneView {}
